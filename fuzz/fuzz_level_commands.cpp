// Arbitrary level commands and actions run by the level logic on a generated level that holds
// every kind of mechanism, followed by the player's use action and a few ticks of the
// mechanisms. Every run must end with a result: true, or false with one of the logic's own
// messages; an exception, a hang or a sanitizer report is a finding.
//
// Input: byte 0 options (bit 0 a panel run, bit 1 restricted, bit 2 the exit allows leaving,
// bit 3 the non-campaign mode with its timed event ready, bit 4 start an action instead of a
// chain, bit 5 the action is started by an entity, bit 6 the player stands on that action's
// cell), byte 1 the first command or the action, byte 2 the battery count, then the player's
// i16 x and z and u16 yaw (little-endian); then up to 128 commands of 4 bytes over the command
// table, then up to 8 actions of 4 bytes over the action table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fixtures/logic_level.h"
#include "fuzz_image.h"
#include "original/image/image_layout.h"
#include "original/level/level_command_routines.h"
#include "original/level/level_program.h"
#include "original/player/carried_loot.h"

namespace {

using namespace morvath;

bool knownMessage(const std::wstring& message) {
    static const std::wstring known[] = {
        L"",
        L"Invalid level action",
        L"Power or another switch is required",
        L"Battery required",
        L"Panel already activated",
        L"Lift requires another switch",
        L"Mission objectives incomplete \u2014 press B",
        L"Extraction complete",
        L"This level mechanism is not integrated yet",
        L"No action linked to this panel",
        L"Panel activated",
        L"Panel inactive",
        L"Door activated",
        L"Door locked",
        L"Activate the linked power or battery panel",
    };
    return std::find(std::begin(known), std::end(known), message) != std::end(known);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::FuzzImage image(fixtures::mechanismRoom().load().image->bytes());
    const original::PlayerControlMemory mem = image.fresh();

    KelvarinDoors doors;
    doors.load(mem, fixtures::LogicLevel::kDoorHeight);
    KelvarinLogic logic;
    logic.load(mem, doors, true);

    const std::uint8_t options = size > 0 ? data[0] : 0;
    const std::uint8_t start = size > 1 ? data[1] : 0;
    original::CarriedLoot(mem).setBatteries(size > 2 ? data[2] : 0);
    if (options & 0x08) {
        mem.write8(original::layout::kNonCampaignModeFlag, 1);
        mem.write8(original::LevelCommandWords::kTimedEventReady, 1);
    }
    const auto word = [&](std::size_t at) -> std::uint16_t {
        return at + 1 < size ? static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)) : 0;
    };
    const int playerX = static_cast<std::int16_t>(word(3));
    const int playerZ = static_cast<std::int16_t>(word(5));
    const int yaw = word(7) & 4095;
    std::size_t at = std::min<std::size_t>(size, 9);
    const std::size_t commandBytes =
        std::min<std::size_t>(size - at, fixtures::kMechanismRoomCommands * original::LevelCommandLayout::kSize);
    mem.writeBytes(logic.commandTable, {data + at, commandBytes});
    at += commandBytes;
    const std::size_t actionBytes =
        std::min<std::size_t>(size - at, fixtures::kMechanismRoomActions * original::LevelActionLayout::kSize);
    mem.writeBytes(logic.actionTable, {data + at, actionBytes});
    for (std::uint32_t a = 0; a < logic.actionCount; ++a) {
        logic.usesLeft[a] = mem.read8(logic.actionTable + original::LevelActionLayout::kSize * a +
                                      original::LevelActionLayout::kUses);
    }

    const bool exitAllowed = options & 0x04;
    logic.exitHook = [&] { return exitAllowed; };
    std::uint32_t sounds = 0;
    logic.soundHook = [&](std::uint32_t) { ++sounds; };
    logic.lightCommandHook = [](std::uint32_t, std::uint32_t) {};

    // Twice, so that a second run meets the state the first one left.
    for (int run = 0; run < 2; ++run) {
        if (options & 0x10) {
            if (options & 0x40) logic.walkOnAction = start;
            logic.triggerAction(mem, doors, start, options & 0x01,
                                (options & 0x20) ? kTriggeredByEntity : kTriggeredByPlayer);
            if (!logic.touchedObjects.empty()) std::abort();  // the panel bookkeeping is done
        } else {
            logic.runCommands(mem, doors, start, options & 0x01, options & 0x02);
        }
        if (!knownMessage(logic.message)) std::abort();
    }
    if (!knownMessage(logic.use(mem, doors, playerX, 0, playerZ, yaw))) std::abort();
    for (int tick = 0; tick < 3; ++tick) {
        if (!knownMessage(logic.tick(mem, doors, playerX, 0, playerZ, true))) std::abort();
        doors.tick(mem, playerX, playerZ, {});
    }
    return 0;
}
