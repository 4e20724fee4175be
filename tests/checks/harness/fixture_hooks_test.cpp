// The fixture hooks and audit routines on synthetic images: the no-op hook and world callback
// let only the routine under test act, the leaper sound counter counts what leapers alone ask
// for, the lift walk step writes its line, and the unsupported-command count finds opcodes
// 10..254 only.
#include "checks/harness/fixture_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/combat_arena.h"
#include "fixtures/level_builder.h"
#include "fixtures/level_program.h"
#include "fixtures/logic_level.h"
#include "fixtures/sine_table.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/runtime/routine_ids.h"

namespace morvath::checks {
namespace {

using original::PlayerControlMemory;

// The text of the std::out_of_range a call throws; "(no error)" when it returns.
template <typename Call>
std::string outOfRange(Call&& call) {
    // Catches std::out_of_range alone, so another kind of error still fails the test and is not
    // taken for a bounds failure.
    try {
        call();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "(no error)";
}

// The kind byte of enemy n is at kPool + n * kRecord + kKind. The sound counter cases below use
// this sum to place records inside and outside the pool.
constexpr std::uint32_t kPool = original::layout::kEnemyPool;
constexpr std::uint32_t kRecord = original::EnemyRecordLayout::kSize;
constexpr std::uint32_t kKind = original::EnemyRecordLayout::kKind;

TEST(NoOpServiceHook, AnswersZeroAndLeavesTheImageAlone) {
    original::MappedGameData image;
    PlayerControlMemory mem = image.view();
    // A known value at the address that is passed to the hook, so a hook that wrote through its
    // argument would change it.
    mem.write32(0x200000, 0xFEEDF00D);
    const std::vector<std::uint8_t> before(mem.data, mem.data + mem.size);
    // Zero, a real routine, another number and the largest value: the answer must not depend on
    // the routine asked for.
    for (const std::uint32_t routine : {0u, original::kRoutineEnemyDeath, 0x338044u, 0xFFFFFFFFu}) {
        EXPECT_EQ(noOpServiceHook(mem, routine, 0x200000, 7, 9), 0u) << routine;
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), mem.data));
}

// Inside a combat chain the combat routines still run natively; what they forward (sounds, drops,
// effects) reaches the no-op hook and is skipped, where an empty chain would throw.
TEST(NoOpServiceHook, EndsACombatChainSoThatOnlyTheCombatRoutinesAct) {
    fixtures::CombatArena arena;
    // The combat routines are put in front of the no-op hook. What they answer themselves still
    // happens, and what they pass on gets 0.
    const original::OriginalHook chain = original::withCombatRuntime(noOpServiceHook);
    const auto hurt = arena.records.enemy({.kind = 11, .health = 40});
    EXPECT_EQ(original::damageEnemy(arena.mem, hurt.address(), 10, 0, chain), 0u);
    EXPECT_EQ(hurt.health(), 30);
    EXPECT_EQ(hurt.aiState(), 6) << "hurt";

    // 30 damage against 20 health kills, so the enemy goes to state 7, whereas the first enemy
    // kept 30 of 40 and went to state 6.
    const auto killed = arena.records.enemy({.kind = 7, .x = 512, .health = 20});
    EXPECT_EQ(original::damageEnemy(arena.mem, killed.address(), 30, 0, chain), 0u) << "the Queen's cue goes nowhere";
    EXPECT_EQ(killed.aiState(), 7) << "dying";

    const auto dead = arena.records.enemy({.kind = 4, .x = -512, .health = 0});
    // Called directly and with the bare hook, without the combat chain, so the state change must
    // come from enemyDeath itself.
    original::enemyDeath(arena.mem, dead.address(), noOpServiceHook);
    EXPECT_EQ(dead.aiState(), 7);
    EXPECT_TRUE(arena.routines.calls().empty()) << "nothing reached the arena's own routines";
}

// A step into another zone reports it; the no-op callback drops the report and the step goes on.
TEST(NoOpWorldCallback, DropsTheStepsReportsAndTheStepGoesOn) {
    std::vector<std::string> rows(7, "#.....#");
    rows.front() = rows.back() = "#######";
    fixtures::LevelBuilder room;
    room.grid(rows).cell(3, 4, {.zone = 6});
    fixtures::LoadedLevel loaded = room.load();
    original::LevelGrid grid = loaded.grid();
    const std::vector<std::int16_t> sine = fixtures::sineTableValues();
    original::WorldPlayerState state;
    // Half the width of 7 cells of 512 units, which puts coordinate 0 at the middle of the room.
    // The player's x and z therefore both work out as 1792 - 1792 = 0, the centre of cell (3, 3).
    state.offsetX = state.offsetZ = 7 * 256;
    state.x = static_cast<std::int16_t>(3 * 512 + 256 - state.offsetX);
    state.z = static_cast<std::int16_t>(3 * 512 + 256 - state.offsetZ);
    state.cellIndex = 3 + 3 * 7;
    // From the centre it is 256 units to the edge of the cell, so a step of 400 ends in row 4, the
    // cell that was given zone 6.
    state.vz = 400;

    original::playerMoveWithWorld(state, grid, sine, noOpWorldCallback);
    EXPECT_EQ(state.cellIndex, 3u + 4 * 7) << "the player moved into the next row";
    EXPECT_EQ(state.zone, 6);
    // The grid has to follow the player as well: the new cell is marked as taken, though the
    // report of the zone change went nowhere.
    EXPECT_EQ(grid.cells[3 + 4 * 7].occupant, original::kOccupantPlayer);
}

TEST(LeaperSoundCounter, CountsTheRequestsOfLeapersInTheEnemyPoolOnly) {
    struct Case {
        const char* name;
        std::uint32_t source;
        std::uint8_t kind;  // written at the source's kind byte
        bool counted;
    } cases[] = {
        {"a leaper in the first record", kPool, 2, true},
        {"a leaper in the last record", kPool + 127 * kRecord, 2, true},
        {"a runner in the pool", kPool + 5 * kRecord, 4, false},
        {"a hatchling in the pool", kPool + 6 * kRecord, 3, false},
        {"just past the pool", kPool + 128 * kRecord, 2, false},
        {"just below the pool", kPool - kRecord, 2, false},
        {"a pickup record", 0x340000, 2, false},
        {"no source (a door, the player)", 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        original::MappedGameData image;
        const PlayerControlMemory mem = image.view();
        // Kind 2 is written even at addresses outside the pool, so those cases can be refused only
        // by their address and not by their kind. The pool holds 128 records, numbered 0 to 127.
        mem.write8(c.source + kKind, c.kind);
        std::map<std::uint32_t, int> counts;
        const auto hook = leaperSoundCounter(mem, counts);
        hook(31, c.source);
        // An uncounted request must leave the map empty. An entry with a count of 0 would fail
        // this comparison too.
        EXPECT_EQ(counts, (c.counted ? std::map<std::uint32_t, int>{{31, 1}} : std::map<std::uint32_t, int>{}));
    }

    original::MappedGameData image;
    const PlayerControlMemory mem = image.view();
    mem.write8(kPool + kKind, 2);
    mem.write8(kPool + 2 * kRecord + kKind, 2);
    std::map<std::uint32_t, int> counts;
    const auto hook = leaperSoundCounter(mem, counts);
    // Two leapers ask for slot 31, three times in all. The count is kept by slot and not by enemy,
    // so their requests add up.
    for (const std::uint32_t slot : {31u, 31u, 45u}) hook(slot, kPool);
    hook(31, kPool + 2 * kRecord);
    EXPECT_EQ(counts, (std::map<std::uint32_t, int>{{31, 3}, {45, 1}})) << "per slot, from every leaper";
}

TEST(LeaperSoundCounter, AnImageThatEndsInsideThePoolFailsWithTheAccessorsError) {
    // The image ends 100 bytes into the first record, before its kind byte, so the hook's read
    // fails although the source address itself is in the pool.
    std::vector<std::uint8_t> shortImage(kPool + 100);
    const PlayerControlMemory mem{shortImage.data(), shortImage.size()};
    std::map<std::uint32_t, int> counts;
    const auto hook = leaperSoundCounter(mem, counts);
    EXPECT_EQ(outOfRange([&] { hook(1, kPool); }), "Mapped game data address outside buffer");
    // The kind is read before the map is touched. Otherwise the failed request would leave an
    // entry behind.
    EXPECT_TRUE(counts.empty());
}

// The image's level command list: `opcodes` from image address `table`.
void writeCommands(PlayerControlMemory mem, std::uint32_t table, const std::vector<std::uint8_t>& opcodes) {
    // Each command takes 4 bytes, with the opcode in byte 0 and 255 in byte 1; the other two bytes
    // are left as they were. The count is stored in a single byte, so a list may hold at most 255
    // opcodes.
    const original::LevelHeaderView header(mem);
    header.setU8(original::LevelHeaderLayout::kCommandCount, static_cast<std::uint8_t>(opcodes.size()));
    header.setU32(original::LevelHeaderLayout::kCommandTable, table);
    for (std::size_t i = 0; i < opcodes.size(); ++i) {
        mem.write8(table + 4 * static_cast<std::uint32_t>(i), opcodes[i]);
        mem.write8(table + 4 * static_cast<std::uint32_t>(i) + 1, 255);
    }
}

TEST(CountUnsupportedCommands, CountsTheOpcodesTheLogicDoesNotKnow) {
    // The mixed row shows that 255 is passed over and does not end the count: 10 comes before it,
    // 200 and 11 after it, and all three are counted.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> opcodes;
        std::uint32_t unsupported;
    } cases[] = {
        {"no commands", {}, 0},
        {"the logic's own, 0 to 9", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {"the end of a list, 255", {255, 255}, 0},
        {"opcode 10", {10}, 1},
        {"opcode 254", {254}, 1},
        {"mixed", {8, 10, 255, 200, 9, 11}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        original::MappedGameData image;
        writeCommands(image.view(), 0x180000, c.opcodes);
        EXPECT_EQ(countUnsupportedCommands(image.view()), c.unsupported);
    }
}

TEST(CountUnsupportedCommands, ATableOrAHeaderOutsideTheImageFails) {
    original::MappedGameData image;
    const PlayerControlMemory mem = image.view();
    writeCommands(mem, 0x180000, {10, 10});
    // The count of 2 is already stored, and only the table's address is moved. The first entry
    // takes the last 4 bytes of the image and the second would start right at its end.
    original::LevelHeaderView(mem).setU32(original::LevelHeaderLayout::kCommandTable, static_cast<std::uint32_t>(mem.size) - 4);
    EXPECT_EQ(outOfRange([&] { countUnsupportedCommands(mem); }), "Mapped game data address outside buffer")
        << "the second entry lies past the end";

    // The two sizes differ by one byte and enclose the count byte, which is at offset 658475. An
    // image of 658475 bytes ends just before it, and one of 658476 bytes just includes it.
    std::vector<std::uint8_t> shortImage(658475);
    EXPECT_EQ(outOfRange([&] { countUnsupportedCommands(PlayerControlMemory{shortImage.data(), shortImage.size()}); }),
              "Mapped game data address outside buffer")
        << "the count byte lies past the end";
    // The vector is filled with zeros, so the count reads 0 and the absent table is never reached.
    std::vector<std::uint8_t> justTheCount(658476);
    EXPECT_EQ(countUnsupportedCommands(PlayerControlMemory{justTheCount.data(), justTheCount.size()}), 0u)
        << "a count of 0 reads no table";
}

// A 57 x 35 floor with a lift at (55, 31) that a walk-on trigger there starts, and at (55, 33) a
// trigger whose extraction the level refuses: its message holds an em dash.
fixtures::LevelBuilder liftWalkLevel() {
    // Order matters in the calls below. The empty action comes first, so the two chains that
    // follow have the numbers 1 and 2 that the cells name as their triggers: the lift switch and
    // the extraction.
    fixtures::LevelBuilder level;
    level.size(57, 35, '.')
        .editCell(55, 31, [](fixtures::CellSpec& c) { c.trigger = 1; })
        .editCell(55, 33, [](fixtures::CellSpec& c) { c.trigger = 2; })
        .lift({.column = 55, .row = 31, .stop1 = 8, .switchesRequired = 1})
        .action({})
        .actionChain({}, {fixtures::cmd::liftSwitch(0)})
        .actionChain({}, {fixtures::cmd::extraction()});
    return level;
}

TEST(LogLiftWalkStep, WritesWhatTheLogicSaysAndTheLiftsStateAtEachRow) {
    fixtures::LogicLevel level(liftWalkLevel());
    // Makes the logic refuse the extraction at row 33, so that there is a message for the second
    // line to show.
    level.exitAllowed = false;
    const PlayerControlMemory mem = level.mem();
    std::ostringstream out;
    // The walk writes to the stream and watches lift 0, the only one the level has. The grid's
    // origin is read from the image, as the loaded level set it.
    const LiftWalk walk{mem, level.logic, level.doors, mem.read16(original::layout::kGridOriginX),
                        mem.read16(original::layout::kGridOriginZ), out, level.logic.lifts.at(0)};

    // The two steps share the level's state and must run in this order, since the second line's
    // lift y of 64 depends on the start given here.
    logLiftWalkStep(walk, 31);
    // The em dash is U+2014, and only its low byte 0x14 reaches the line, which is why the
    // expected text holds \x14.
    logLiftWalkStep(walk, 33);
    // Row 31 starts the lift after the far tick; by row 33 it has risen 32 units a tick twice.
    EXPECT_EQ(out.str(),
              "at 55,31 says \"\" lift y 0 progress 1 moving 1 targetHigh 1\n"
              "at 55,33 says \"Mission objectives incomplete \x14 press B\" lift y 64 progress 1 moving 1 targetHigh 1\n")
        << "the message's characters as their low bytes";
}

}  // namespace
}  // namespace morvath::checks
