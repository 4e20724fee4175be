// A co-op snapshot or replay frame as a peer sends it (split_input.h: the object part, then the
// pickup message part). The object part is one byte naming how many objects a generated level
// holds, then the destroyed flags handed to LevelObjects::restore; the message part is a list
// of pickup messages (coop_snapshot_input.h) handed to KelvarinPickups::restoreMessages. Each is
// applied whole or rejected with the restore's own error, and a rejected one changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "coop_snapshot_input.h"
#include "split_input.h"
#include "world/level/level_objects.h"

namespace {

using namespace morvath;

void restoreObjects(std::span<const std::uint8_t> input) {
    if (input.empty()) return;
    static original::MappedGameData image;
    const original::PlayerControlMemory mem = image.view();
    fuzz::writeObjectLevel(mem, input[0] % fuzz::kMaxObjects);
    LevelObjects objects;
    objects.load(mem, false);
    fuzz::spendFirstObject(mem);
    objects.tick();

    const std::vector<std::uint8_t> before = objects.snapshot();
    const auto flags = input.subspan(1);
    try {
        objects.restore(flags);
    } catch (const std::runtime_error& e) {
        const bool known = std::strcmp(e.what(), "Co-op object catalogue differs") == 0 ||
                           std::strcmp(e.what(), "Invalid co-op object flag") == 0;
        if (!known || objects.snapshot() != before) __builtin_trap();
        return;
    }
    if (objects.snapshot() != std::vector<std::uint8_t>(flags.begin(), flags.end())) __builtin_trap();
}

void restoreMessages(std::span<const std::uint8_t> input) {
    static original::MappedGameData image;
    const original::PlayerControlMemory mem = image.view();
    constexpr std::uint32_t kLinesEnd = PickupMessageLineLayout::kLineCount + 2;
    constexpr std::uint32_t kLinesSize = kLinesEnd - PickupMessageLineLayout::kLines;
    KelvarinPickups pickups;
    pickups.memory = mem;
    pickups.restoreMessages({{L"Medikit", 7, 12}, {L"Battery", 7, 0}});
    const std::vector<PickupMessage> before = pickups.messages;
    std::vector<std::uint8_t> lines(kLinesSize);
    mem.readBytes(PickupMessageLineLayout::kLines, lines);

    const std::vector<PickupMessage> list = fuzz::decodeMessages(input);
    try {
        pickups.restoreMessages(list);
    } catch (const std::runtime_error& e) {
        const bool known = std::strcmp(e.what(), "Invalid co-op pickup messages") == 0 ||
                           std::strcmp(e.what(), "Invalid co-op pickup message age") == 0;
        std::vector<std::uint8_t> after(kLinesSize);
        mem.readBytes(PickupMessageLineLayout::kLines, after);
        if (!known || pickups.messages != before || after != lines) __builtin_trap();
        return;
    }
    if (pickups.messages != list || mem.read16(PickupMessageLineLayout::kLineCount) != list.size()) __builtin_trap();
    // The accepted queue runs out in order, never showing a message past its time.
    for (std::uint32_t t = 0; t < 4 * (KelvarinPickups::kMaxMessageLength + KelvarinPickups::kMessageLinger); ++t) {
        const std::wstring shown = pickups.currentMessage();
        if (!pickups.messages.empty() && pickups.messages.front().age >= pickups.messages.front().hold + 40) {
            __builtin_trap();
        }
        if (pickups.messages.empty() && !shown.empty()) __builtin_trap();
    }
    if (!pickups.messages.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [objectPart, messagePart] = morvath::fuzz::splitInput(data, size);
    restoreObjects(objectPart);
    restoreMessages(messagePart);
    return 0;
}
