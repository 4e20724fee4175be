// A co-op snapshot or replay frame as a peer sends it (split_input.h: the object part, then the
// pickup message part). The object part is one byte naming how many objects a generated level
// holds, then the destroyed flags handed to LevelObjects::restore. A snapshot is applied whole
// or rejected with the restore's own error, and a rejected one changes nothing.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [objectPart, messagePart] = morvath::fuzz::splitInput(data, size);
    restoreObjects(objectPart);
    (void)messagePart;
    return 0;
}
