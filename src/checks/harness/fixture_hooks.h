#pragma once
// What a check hands a console routine it runs on its own, instead of through a Scene tick: a
// service hook and a world callback that do nothing (so that only the routine under test acts),
// and a sound hook that counts what the leapers ask to hear. Beside them, the two routines of
// the level audits: one logs what the level logic says at a lift's cell, one counts the level
// commands the logic does not know.

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>

#include "original/image/player_control_memory.h"
#include "original/player/player_movement.h"
#include "original/runtime/hook_chain.h"
#include "world/level/kelvarin_doors.h"
#include "world/level/kelvarin_logic.h"

namespace morvath::checks {

// An OriginalHook that answers every routine with an empty result (0) and touches nothing: the
// end of a chain a check hands a native routine (enemyDeath, damageEnemy inside a
// withCombatRuntime chain, the projectile impacts, damageLevelObject).
original::PlayerControlResult noOpServiceHook(original::PlayerControlMemory& image, std::uint32_t routine,
                                              std::uint32_t a0, std::uint32_t a1, std::uint32_t a2);

// A WorldEventCallback for playerMoveWithWorld that drops every report (zone changes, floor
// effects).
void noOpWorldCallback(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1, original::WorldPlayerState& state,
                       original::LevelGrid& grid);

// The leaper sound audit's hook, for KelvarinEnemies::soundAtObjectHook: a request from an
// enemy record (the pool at 0x300000, 128 records of 208 bytes) of kind 2 (LEAPER) adds one to
// its slot's count; every other request is dropped. Nothing is played. Both the image view and
// the counts are held by reference; the kind byte is read through the image's bound test.
std::function<void(std::uint32_t slot, std::uint32_t source)> leaperSoundCounter(
    const original::PlayerControlMemory& image, std::map<std::uint32_t, int>& counts);

// The lift walk audit's context, all held by reference but the origin (copies of image 658484
// and 658486).
struct LiftWalk {
    const original::PlayerControlMemory& image;
    KelvarinLogic& logic;
    KelvarinDoors& doors;
    std::uint32_t originX = 0;
    std::uint32_t originZ = 0;
    std::ostream& out;
    const LiftRecord& lift;
};

// Two logic ticks (doors and lifts advancing): the player far off the grid, then at the centre
// of cell (55, row); then the line
//   at 55,<row> says "<message>" lift y <height> progress <switches> moving <0|1> targetHigh <0|1>
// with the second tick's message, each character's low byte. Passes on what the tick throws.
void logLiftWalkStep(const LiftWalk& walk, std::uint32_t row);

// The level commands (count byte at image 658475, 4-byte entries from the address at 658536)
// whose opcode lies in 10..254: those KelvarinLogic::runCommands does not know. Reads through the
// image's bound test (std::out_of_range "Mapped game data address outside buffer").
std::uint32_t countUnsupportedCommands(original::PlayerControlMemory image);

}  // namespace morvath::checks
