/*
 * Helpers for checks that drive the game's logic directly: hooks that do nothing, a counter of
 * sounds by their source, a lift log and a count of unknown commands. They do not call one
 * another, and whatever they read or change is handed in by the caller.
 */
#include "checks/harness/fixture_hooks.h"

#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"

namespace morvath::checks {

namespace {

// One past the last record, so an address equal to it is already outside the pool.
constexpr std::uint32_t kEnemyPoolEnd =
    original::layout::kEnemyPool + original::EnemyRecordLayout::kSize * original::EnemyRecordLayout::kPoolCount;
constexpr std::uint8_t kLeaperKind = 2;

// Off the grid, outside every trigger: the first tick only advances the lifts and doors.
constexpr int kFarAway = -32768;
constexpr std::uint32_t kWatchedColumn = 55;
constexpr std::uint32_t kCellCentre = 256;

// Commands 0..9 and 255 (the end of a list) are the logic's own.
constexpr std::uint8_t kFirstUnknownOpcode = 10;
constexpr std::uint8_t kLastUnknownOpcode = 254;
constexpr std::uint32_t kCommandSize = 4;

}  // namespace

original::PlayerControlResult noOpServiceHook(original::PlayerControlMemory&, std::uint32_t, std::uint32_t,
                                              std::uint32_t, std::uint32_t) {
    return 0;
}

void noOpWorldCallback(std::uint32_t, std::uint32_t, std::uint32_t, original::WorldPlayerState&, original::LevelGrid&) {}

// The returned function holds both arguments by reference, so the image and the map must outlive
// it.
std::function<void(std::uint32_t, std::uint32_t)> leaperSoundCounter(const original::PlayerControlMemory& image,
                                                                     std::map<std::uint32_t, int>& counts) {
    return [&image, &counts](std::uint32_t slot, std::uint32_t source) {
        // Sources outside the enemy pool are dropped before the read below, which takes the
        // address as the start of an enemy record.
        if (source < original::layout::kEnemyPool || source >= kEnemyPoolEnd) return;
        if (image.read8(source + original::EnemyRecordLayout::kKind) != kLeaperKind) return;
        // A slot not yet in the map starts at 0, so its first sound makes it 1.
        ++counts[slot];
    };
}

// Each call runs the logic for two ticks, one far away and one in the watched cell; the line shows
// the lift after the second.
void logLiftWalkStep(const LiftWalk& walk, std::uint32_t row) {
    walk.logic.tick(walk.image, walk.doors, kFarAway, 0, kFarAway, true);
    // The cell's centre relative to the walk's origin. Both sides become int before the
    // subtraction, so a cell before the origin gives a negative number instead of wrapping.
    const auto x = static_cast<int>(kWatchedColumn * original::kCellSize + kCellCentre) - static_cast<int>(walk.originX);
    const auto z = static_cast<int>(row * original::kCellSize + kCellCentre) - static_cast<int>(walk.originZ);
    const std::wstring message = walk.logic.tick(walk.image, walk.doors, x, 0, z, true);
    std::string said;
    // Keeps only the low byte of each character: U+0141 would be logged as "A" (0x41).
    for (const wchar_t c : message) said.push_back(static_cast<char>(static_cast<std::uint32_t>(c) & 0xFF));
    walk.out << "at " << kWatchedColumn << "," << row << " says \"" << said << "\" lift y " << walk.lift.height
             << " progress " << walk.lift.switchCount << " moving " << (walk.lift.moving != 0 ? 1 : 0) << " targetHigh "
             << (walk.lift.targetStop != 0 ? 1 : 0) << "\n";
}

std::uint32_t countUnsupportedCommands(original::PlayerControlMemory image) {
    const original::LevelHeaderView header(image);
    const std::uint32_t count = header.commandCount();
    std::uint32_t unsupported = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The table's address is read for each command, as the audit's loop does: a level
        // without commands never reads it.
        const std::uint8_t opcode = image.read8(header.commandTable() + kCommandSize * i);
        // Both ends count: 10 and 254 are unsupported, 9 and 255 are not.
        if (opcode >= kFirstUnknownOpcode && opcode <= kLastUnknownOpcode) ++unsupported;
    }
    return unsupported;
}

}  // namespace morvath::checks
