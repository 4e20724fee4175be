/*
 * Exercises the routines that hurt and kill enemies, turn their speed, start their sequences and
 * detonate explosions. An arena supplies the memory image, builders for enemy, object and
 * projectile records, and a scripted hook that logs the calls a routine makes by id. A routine's
 * result is therefore read in two places: the records it changed and the calls it sent out. Rows
 * that hurt, kill or blast build a new arena, because tallies, cell occupants and record states
 * outlast a call. The last test reaches the same routines by id through the hook layer.
 */
#include "original/combat/combat_routines.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/combat_arena.h"
#include "original/animation/animation_state.h"
#include "original/geometry/render_geometry.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::CombatArena;
using fixtures::CombatRecords;
using Call = fixtures::ScriptedRoutines::Call;

constexpr std::uint16_t kNoSequence = 0xFFFF;  // what the fixture leaves before any sequence starts

// The tallies are 16-bit counters indexed by kind, so kind 8 is read 16 bytes into the table.
std::uint16_t tally(PlayerControlMemory mem, std::uint32_t kind) { return mem.read16(layout::kTallies + 2 * kind); }

// Knock-back at a quarter of speed 400 away from a player at bearing 1024 (+x): vx = -100.
constexpr std::int16_t kSpeed = 400;
constexpr std::uint16_t kBearing = 1024;

// Most kinds enter state 6 with a recovery time, while the choice of sequence depends on the kind
// and then on the task word or the sprite view. The rows come in pairs around each choice, such as
// RUNNER views 1 and 7 against view 2. Rows without knock-back use the same speed and bearing, so
// a zero x velocity there shows that the push was skipped and not that it came out as zero.
TEST(EnemyHurt, StateTimerKnockBackAndSequenceByKind) {
    struct Case {
        const char* name;
        std::uint8_t kind, view;
        std::uint32_t taskWord;
        bool modeFlag;
        std::uint8_t state;
        // An expected sequence of kNoSequence means that the number left by the fixture must still
        // be there, so no sequence may have been started.
        std::uint16_t recovery, sequence;
        bool knockedBack;
    } cases[] = {
        {"EGGS with task word 0 starts 3", 1, 0, 0, false, 6, 16, 3, false},
        {"EGGS with task word 2 starts 4", 1, 0, 2, false, 6, 16, 4, false},
        {"EGGS with task word 1 starts nothing", 1, 0, 1, false, 6, 16, kNoSequence, false},
        {"LEAPER is knocked back into 8", 2, 5, 0, false, 6, 16, 8, true},
        {"GUARD is knocked back into 8", 11, 0, 0, false, 6, 16, 8, true},
        {"RUNNER seen from view 1 starts 8", 4, 1, 0, false, 6, 16, 8, true},
        {"RUNNER seen from view 7 starts 8", 4, 7, 0, false, 6, 16, 8, true},
        {"RUNNER seen from view 2 starts 9", 4, 2, 0, false, 6, 16, 9, true},
        {"SYNTH behaves as the general kinds", 13, 3, 0, false, 6, 16, 9, true},
        {"SYNTH in the slot mode only gets the state", 13, 3, 0, true, 6, 16, kNoSequence, false},
        {"QUEEN with task word 0 starts 16", 7, 0, 0, false, 6, 18, 16, false},
        {"QUEEN with task word 3 starts 17", 7, 0, 3, false, 6, 18, 17, false},
        {"QUEEN with task word 2 only gets 64 ticks", 7, 0, 2, false, 6, 64, kNoSequence, false},
        {"COLONIST starts 16 + its view", 10, 3, 0, false, 6, 16, 19, false},
        {"WARCEIL changes nothing", 8, 0, 0, false, 0, 0, kNoSequence, false},
        {"DOGCEIL changes nothing", 9, 0, 0, false, 0, 0, kNoSequence, false},
        {"a hazard gets only the state", 16, 0, 0, false, 6, 16, kNoSequence, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        // The flag is set for one SYNTH row, which loses its knock-back and sequence but still
        // gets the state, the 16 ticks and the reversed vertical velocity.
        if (c.modeFlag) arena.mem.write8(layout::kNonCampaignModeFlag, 1);
        const auto e = arena.records.enemy({.kind = c.kind, .speed = kSpeed, .playerBearing = kBearing,
                                            .spriteView = c.view, .velocityY = 30, .taskWord1 = c.taskWord});
        // Both flags are set beforehand so that clearing them can be seen, and so that a new
        // sequence has to show its frame even though the old animation was stopped.
        e.setAnimationFlags(kAnimationMirrored | kAnimationStopped);
        enemyHurt(arena.mem, e.address());
        EXPECT_EQ(e.aiState(), c.state);
        EXPECT_EQ(e.recoveryTimer(), c.recovery);
        EXPECT_EQ(e.sequenceNumber(), c.sequence);
        if (c.sequence != kNoSequence) {
            // Sequence n of the fixture begins with frame n, and frame records are 12 bytes long,
            // so sequence 8 must show the record 96 bytes into the frame table.
            EXPECT_EQ(e.animation().frameRecord(), CombatRecords::kSequenceFrames + 12u * c.sequence)
                << "the sequence's first frame is shown at once";
        }
        // A quarter of 400, pointing away from a player on the +x side, gives -100.
        EXPECT_EQ(e.velocityX(), c.knockedBack ? -100 : 0);
        // State 0 stands for the two ceiling kinds, which ignore the hit altogether and keep their
        // velocity of 30.
        EXPECT_EQ(e.velocityY(), c.state == 0 ? 30 : -30) << "rising velocity is turned downward";
        if (c.kind == 7 && c.sequence != kNoSequence) {
            EXPECT_EQ(e.animationFlags() & kAnimationMirrored, 0) << "the QUEEN's mirror flag is cleared";
        }
    }
}

// A ceiling enemy changes kind as it dies, so the order of steps matters: the tally is expected
// under the old kind, while the sequence belongs to the new one.
TEST(EnemyDeath, CeilingKindsDropAsTheirWalkingKinds) {
    struct Case {
        const char* name;
        std::uint8_t kind, newKind;
        std::uint16_t sequence;
    } cases[] = {
        {"WARCEIL becomes a WAR with sequence 8", 8, 6, kWarCeilDeathSequence},
        {"DOGCEIL becomes a DOG with sequence 10", 9, 5, kDogCeilDeathSequence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        // Two flags are set so that the test can tell removing the ceiling flag from wiping the
        // whole flag byte.
        const auto e = arena.records.enemy({.kind = c.kind, .flags = kEnemyFlagCeiling | kEnemyFlagAware, .velocityY = 12});
        // Values other than zero on both horizontal axes and in the movement field, so that the
        // zeros expected below must have been written by the death.
        e.setVelocityX(5);
        e.setVelocityZ(6);
        e.setMovement(9);
        enemyDeath(arena.mem, e.address(), arena.innermost);
        EXPECT_EQ(e.kind(), c.newKind);
        EXPECT_EQ(e.sequenceNumber(), c.sequence);
        EXPECT_EQ(e.flags(), kEnemyFlagAware);
        EXPECT_EQ(e.aiState(), static_cast<std::uint8_t>(EnemyAiState::Dying));
        EXPECT_EQ(e.velocityX(), 0);
        EXPECT_EQ(e.velocityY(), -12);
        EXPECT_EQ(e.velocityZ(), 0);
        EXPECT_EQ(e.movement(), 0);
        EXPECT_EQ(tally(arena.mem, c.kind), 1) << "the tally counts the kind it died as";
    }
}

TEST(EnemyDeath, TalliesDropAndDeathSequenceByKind) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        // The two carriers keep their creature in different fields. EGGS use the drop entry, where
        // 0xFF means none, and COLONIST uses the speed, where 255 means none; that is why the
        // COLONIST rows differ in speed and not in drop.
        std::int16_t speed;
        std::uint8_t drop;
        std::uint16_t sequence;
        std::vector<std::pair<std::uint32_t, std::uint16_t>> tallies;
        // A drop entry alone does not lead to a request: EGGS, QUEEN and the hazard all have one
        // in some row and must send none.
        bool dropRequested;
    } cases[] = {
        {"EGGS without a creature", 1, 0, 0xFF, 1, {{1, 1}, {2, 0}}, false},
        {"EGGS with a creature also counts a LEAPER", 1, 0, 4, 1, {{1, 1}, {2, 1}}, false},
        {"COLONIST without a creature", 10, 255, 0xFF, 25, {{10, 1}, {3, 0}}, false},
        {"COLONIST with a creature also counts a HATCHLING", 10, 3, 0xFF, 25, {{10, 1}, {3, 1}}, false},
        {"LEAPER dies into 9 and drops its item", 2, 0, 7, 9, {{2, 1}}, true},
        {"HATCHLING 11", 3, 0, 0xFF, 11, {{3, 1}}, false},
        {"RUNNER 11", 4, 0, 0xFF, 11, {{4, 1}}, false},
        {"DOG 13", 5, 0, 0xFF, 13, {{5, 1}}, false},
        {"WAR 10", 6, 0, 0xFF, 10, {{6, 1}}, false},
        {"GUARD 10 with a drop", 11, 0, 2, 10, {{11, 1}}, true},
        {"SOLDIER 10", 12, 0, 0xFF, 10, {{12, 1}}, false},
        {"SYNTH 11", 13, 0, 0xFF, 11, {{13, 1}}, false},
        {"HANDLER 9", 14, 0, 0xFF, 9, {{14, 1}}, false},
        {"QUEEN 15 and never a drop", 7, 0, 3, 15, {{7, 1}}, false},
        {"a hazard only counts", 17, 0, 3, kNoSequence, {{17, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const auto e = arena.records.enemy({.kind = c.kind, .dropEntry = c.drop, .speed = c.speed});
        const std::uint32_t cell = e.cell();
        // Proves that the fixture really entered the enemy in its cell; otherwise the check for a
        // freed cell would pass without the death doing anything.
        ASSERT_EQ(arena.mem.read8(cell + GridCellLayout::kOccupant), c.kind);
        enemyDeath(arena.mem, e.address(), arena.innermost);
        EXPECT_EQ(e.aiState(), static_cast<std::uint8_t>(EnemyAiState::Dying));
        EXPECT_EQ(arena.mem.read8(cell + GridCellLayout::kOccupant), 0) << "the cell is freed";
        EXPECT_EQ(e.sequenceNumber(), c.sequence);
        // The pairs with a count of 0 matter as much as the others, since they catch a creature
        // being counted when none was carried.
        for (const auto& [kind, count] : c.tallies) EXPECT_EQ(tally(arena.mem, kind), count) << "kind " << kind;
        EXPECT_EQ(arena.routines.callsOf(kRoutineDropTriggeredPickup).size(), c.dropRequested ? 1u : 0u);
    }
}

// The cue depends on the low bits of one random draw, so the generator is set to a known state and
// not left to chance.
TEST(EnemyDeath, TheQueensDeathCueFollowsTheRandomGenerator) {
    struct Case {
        const char* name;
        std::uint32_t w1;  // with every other word 0 the next value is w1 + 1
        bool cue;
    } cases[] = {
        {"a draw with low bits 01 plays cue 42", 0, true},
        {"a draw with low bits 00 plays nothing", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatArena arena;
        const RandomState random(arena.mem);
        // All words must be cleared before word 1 is set, because the next value equals w1 + 1
        // only when the others are zero. With w1 = 0 the draw is 1, low bits 01, and with w1 = 3
        // it is 4, low bits 00.
        for (std::uint32_t i = 0; i < RandomState::kWordCount; ++i) random.setWord(i, 0);
        random.setWord(1, c.w1);
        const auto queen = arena.records.enemy({.kind = 7, .dropEntry = 1});
        queen.setAnimationFlags(kAnimationMirrored);
        enemyDeath(arena.mem, queen.address(), arena.innermost);
        EXPECT_EQ(queen.sequenceNumber(), 15);
        EXPECT_EQ(queen.animationFlags() & kAnimationMirrored, 0);
        // Compares the whole list, so a second cue or one with other arguments fails as well. The
        // drop entry given to the QUEEN must not show up as a sound call either.
        const std::vector<Call> expected = c.cue ? std::vector<Call>{{kRoutineSoundCue, 42, 0, 0}} : std::vector<Call>{};
        EXPECT_EQ(arena.routines.callsOf(kRoutineSoundCue), expected);
    }
}

// The two types sit on either side of the limit. On 44 the enemy is pushed back at -100 and keeps
// its movement value; on 45 it stays at 0 and the movement is cleared.
TEST(EnemyDeath, KnockedBackUnlessTheCellTypeIsAbove44) {
    for (std::uint8_t cellType : {std::uint8_t{44}, std::uint8_t{45}}) {
        SCOPED_TRACE(static_cast<int>(cellType));
        CombatArena arena;
        const auto e = arena.records.enemy({.kind = 11, .speed = kSpeed, .playerBearing = kBearing});
        arena.editCell(arena.centre(), arena.centre(), [&](GridCell& cell) { cell.type = cellType; });
        e.setMovement(3);
        enemyDeath(arena.mem, e.address(), arena.innermost);
        EXPECT_EQ(e.velocityX(), cellType == 44 ? -100 : 0);
        EXPECT_EQ(e.movement(), cellType == 44 ? 3 : 0);
    }
}

TEST(SetHeadingVelocity, TurnsTheSpeedByTheHeadingAndKeepsTheVerticalVelocity) {
    CombatArena arena;
    const auto e = arena.records.enemy({.kind = 11, .velocityY = -7});
    // Recognisable values in the rotation registers: the routine may use them while it works, but
    // must leave them as they were.
    writeMatrix(arena.mem, GteStateLayout::kRotation, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
    struct Case {
        const char* name;
        // The routine keeps the low 12 bits and flips 0x800, half a turn out of 4096. The last row
        // passes 0xF000: the mask leaves 0, the flip gives 2048, and a speed of 256 ends up as z =
        // -256.
        std::uint32_t heading;
        std::int16_t vx, vz;
    } cases[] = {
        {"passing h ^ 0x800 turns by h: 0 points along -z... +z here", 0 ^ 0x800, 0, 256},
        {"1024 turns the speed toward -x", 1024 ^ 0x800, -256, 0},
        {"3072 toward +x", 3072 ^ 0x800, 256, 0},
        {"bits above 12 are ignored", 0xF000 | (2048 ^ 0x800), 0, -256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHeadingVelocity(arena.mem, e.address(), c.heading, 256);
        EXPECT_EQ(e.velocityX(), c.vx);
        EXPECT_EQ(e.velocityY(), -7);
        EXPECT_EQ(e.velocityZ(), c.vz);
        EXPECT_EQ(arena.mem.readI16(CombatLayout::kHeadingAngles + 2), static_cast<std::int16_t>((c.heading & 0xFFF) ^ 0x800));
        // The matrix in memory does keep the new heading, unlike the registers checked next.
        EXPECT_EQ(readMatrix(arena.mem, layout::kRotationMatrix)[0][0], cosineOf(arena.mem, (c.heading & 0xFFF) ^ 0x800));
        EXPECT_EQ(readMatrix(arena.mem, GteStateLayout::kRotation), (Matrix3{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
    }
}

TEST(StartAnimationSequence, ResetsTheAnimationAndShowsTheFirstFrame) {
    CombatArena arena;
    const auto e = arena.records.enemy({.kind = 11});
    const auto a = e.animation();
    // From 0xFF, clearing the low four bits leaves 0xF0, and the step that follows drops the event
    // bit 0x10, which gives 0xE0. The upper three bits are not touched by either.
    a.setFlags(0xFF);
    a.setLoopCounter(3);
    // The word stored at this address is expected in the state's sprite source field once the
    // sequence has started.
    a.setSourceAddress(0x2F8000);
    arena.mem.write16(0x2F8000, 0x1234);
    startAnimationSequence(arena.mem, e.address(), 5);
    // Table entries are 8 bytes with the program address in the second half, so sequence 5 keeps
    // its program address at offset 44.
    const std::uint32_t program = arena.mem.read32(CombatRecords::kSequenceTable + 8 * 5 + 4);
    EXPECT_EQ(e.sequenceNumber(), 5);
    EXPECT_EQ(a.flags(), 0xE0) << "the low four bits are cleared, then the step clears the event flag";
    EXPECT_EQ(a.loopCounter(), 0);
    EXPECT_EQ(a.frameTable(), CombatRecords::kSequenceFrames);
    // The first frame word has already been read when the call returns, since starting a sequence
    // includes one animation step.
    EXPECT_EQ(a.programCounter(), program + 4);
    EXPECT_EQ(a.loopStart(), program + 4);
    EXPECT_EQ(a.frameDuration(), 4);
    EXPECT_EQ(a.timer(), 4);
    EXPECT_EQ(a.frameWord(), 5);
    EXPECT_EQ(arena.mem.read16(a.address() + AnimationStateLayout::kSpriteSourceWord), 0x1234);
}

// The blast goes off in the centre cell (column and row m); the inner ring is the 8 neighbours
// clockwise from (0, -1), the outer ring the 16 cells at distance 2 clockwise from (0, -2).
struct BlastScene {
    // Must stay the first member: the initialisers of m and blast below both use it.
    CombatArena arena;
    int m = arena.centre();
    std::uint32_t blast = arena.records.projectile({.x = 0, .y = 0, .z = 0}).address();

    // Passes the position and cell of the projectile record, and the innermost hook, so that calls
    // the blast does not answer itself end up in the script's log.
    void detonate() {
        const ProjectileRecordView r(arena.mem, blast);
        detonateExplosion(arena.mem, r.positionAddress(), r.cell(), arena.innermost);
    }
    // Marks a cell as occupied by the player without moving the player. Several cells can be
    // marked at once, and each one the blast reaches then yields its own damage call.
    void putPlayerAt(int column, int row) {
        arena.editCell(column, row, [](GridCell& cell) { cell.occupant = kOccupantPlayer; });
    }
    std::vector<Call> playerDamage() const { return arena.routines.callsOf(kRoutineApplyPlayerDamageMarked); }
    // Entries are 4-byte cell addresses, and 0 stands for a cell that is shielded or outside the
    // grid. Index 0 is north, 2 east, 3 south-east.
    std::uint32_t innerEntry(int j) const { return arena.mem.read32(CombatLayout::kInnerRingCells + 4 * j); }
    // Index 0 is two cells north, 6 the south-east corner, 12 due west and 15 the cell just before
    // north again.
    std::uint32_t outerEntry(int k) const { return arena.mem.read32(CombatLayout::kOuterRingCells + 4 * k); }
};

// Inheriting the scene lets test bodies use its members directly, with a new scene for each test.
// Table tests use plain TEST and build a BlastScene in the loop, so that marked cells do not carry
// over to the next row.
class ExplosionTest : public ::testing::Test, protected BlastScene {};

TEST(Explosion, PlayerTakes50InTheInnerRingAnd25InTheOuter) {
    struct Case {
        const char* name;
        int dx, dz;
        std::uint32_t damage;
    } cases[] = {
        {"inner ring, north", 0, -1, 50},
        {"inner ring, south-west", -1, 1, 50},
        {"outer ring, north", 0, -2, 25},
        {"outer ring, corner", 2, 2, 25},
        {"outside both rings", 3, 0, 0},
        {"the blast's own cell is not in a ring", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlastScene s;
        s.putPlayerAt(s.m + c.dx, s.m + c.dz);
        s.detonate();
        // Zero damage means that no call is made at all, not a call with amount 0.
        if (c.damage == 0) {
            EXPECT_TRUE(s.playerDamage().empty());
        } else {
            EXPECT_EQ(s.playerDamage(), (std::vector<Call>{{kRoutineApplyPlayerDamageMarked, c.damage, 5, 0}}));
        }
    }
}

TEST_F(ExplosionTest, RingListsHoldTheCellsAndZeroOutsideTheGrid) {
    detonate();
    EXPECT_EQ(innerEntry(0), arena.records.cellAtColumnRow(m, m - 1));
    EXPECT_EQ(innerEntry(3), arena.records.cellAtColumnRow(m + 1, m + 1));
    EXPECT_EQ(outerEntry(6), arena.records.cellAtColumnRow(m + 2, m + 2));

    // In cell (0, 0) both rings reach over the edge. Entries for missing cells must be 0, while
    // the eastern neighbour at index 2 still holds its real address, so the list keeps its
    // positions and does not close up.
    CombatArena corner;
    const auto r = corner.records.projectile({.x = corner.records.centreX(0), .z = corner.records.centreZ(0)});
    detonateExplosion(corner.mem, r.positionAddress(), r.cell(), corner.innermost);
    EXPECT_EQ(corner.mem.read32(CombatLayout::kInnerRingCells + 4 * 0), 0u) << "north of row 0";
    EXPECT_EQ(corner.mem.read32(CombatLayout::kInnerRingCells + 4 * 2), corner.records.cellAtColumnRow(1, 0));
    EXPECT_EQ(corner.mem.read32(CombatLayout::kOuterRingCells + 4 * 12), 0u) << "west of column 0";
}

TEST(Explosion, ShieldingCellsStopTheBlastAndShadowTheOuterCellsBehind) {
    struct Case {
        const char* name;
        // The rows pin each limit from both sides: floor 13 against 12, type 20 against 19, and
        // for type 6 a headroom of 10 - 3 = 7 against 11 - 3 = 8.
        std::uint8_t type, floor, ceiling;
        bool shields;
    } cases[] = {
        {"floor 13 codes above shields", 0, 13, 48, true},
        {"floor 12 codes above does not", 0, 12, 48, false},
        {"a wall type above 19 shields", 20, 0, 48, true},
        {"type 19 does not", 19, 0, 48, false},
        {"type 6 with headroom 7 shields", 6, 3, 10, true},
        {"type 6 with headroom 8 does not", 6, 3, 11, false},
        {"headroom 7 shields only type 6", 0, 3, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlastScene s;
        // Inner cell 0 (north) is the test cell; outer cells 15, 0 and 1 lie behind it.
        s.arena.editCell(s.m, s.m - 1, [&](GridCell& cell) {
            cell.type = c.type;
            cell.floor = c.floor;
            cell.ceiling = c.ceiling;
            cell.occupant = kOccupantPlayer;
        });
        // Together with the inner cell this makes four occupied cells. An open inner cell gives
        // four damage calls; a shielding one gives none, as it protects itself along with the
        // three cells behind it.
        for (int dx : {-1, 0, 1}) s.putPlayerAt(s.m + dx, s.m - 2);
        s.detonate();
        EXPECT_EQ(s.innerEntry(0) == 0, c.shields);
        EXPECT_EQ(s.outerEntry(15) == 0 && s.outerEntry(0) == 0 && s.outerEntry(1) == 0, c.shields);
        EXPECT_NE(s.outerEntry(2), 0u) << "outer 2 lies behind inner 1";
        EXPECT_EQ(s.playerDamage().size(), c.shields ? 0u : 4u);
    }
}

TEST_F(ExplosionTest, OddInnerCellsShadowOnlyTheirOwnOuterCell) {
    // A diagonal neighbour has one outer cell straight behind it, here the corner at index 2, so
    // indices 1 and 3 must stay in the list.
    arena.editCell(m + 1, m - 1, [](GridCell& cell) { cell.type = 20; });  // inner 1
    detonate();
    EXPECT_EQ(innerEntry(1), 0u);
    EXPECT_EQ(outerEntry(2), 0u);
    EXPECT_NE(outerEntry(1), 0u);
    EXPECT_NE(outerEntry(3), 0u);
}

TEST_F(ExplosionTest, EnemiesDieTheQueenAndRecoveringEnemiesOnlyGetTheEffect) {
    // Cells are 512 units apart, which puts the guard one cell north, the queen one cell east and
    // the third enemy two cells south, in the outer ring.
    const auto guard = arena.records.enemy({.kind = 11, .x = 0, .y = 32, .z = -512, .health = 200});
    const auto queen = arena.records.enemy({.kind = 7, .x = 512, .y = 0, .z = 0, .health = 800});
    const auto hurt = arena.records.enemy({.kind = 12, .x = 0, .y = 0, .z = 1024, .health = 50, .recoveryTimer = 4});
    detonate();  // through the scripted function alone: the combat layer is built for the damage
    EXPECT_EQ(guard.health(), 0);
    EXPECT_EQ(guard.aiState(), static_cast<std::uint8_t>(EnemyAiState::Dying));
    EXPECT_EQ(guard.flags() & kEnemyFlagRemoveOnDying, 0) << "explosions deal damage as non-explosive";
    EXPECT_EQ(queen.health(), 800);
    EXPECT_EQ(hurt.health(), 50);
    // The effects come in ring order, inner before outer, at the enemy's position raised by 256: y
    // 32 becomes 288. The z of -512 appears as the unsigned word 0xFFFFFE00.
    EXPECT_EQ(arena.routines.callsOf(kRoutineExplosionEffect),
              (std::vector<Call>{{kRoutineExplosionEffect, 0, 288, 0xFFFFFE00},
                                 {kRoutineExplosionEffect, 512, 256, 0},
                                 {kRoutineExplosionEffect, 0, 256, 1024}}));
    EXPECT_TRUE(arena.routines.callsOf(kRoutineEnemyDeath).empty()) << "answered by the blast's own combat layer";
}

TEST_F(ExplosionTest, ObjectsAreDestroyedWithTheRingsCountdown) {
    const auto inner = arena.records.object(2, {.type = 25, .hitPoints = 500}, m - 1, m);
    const auto outer = arena.records.object(3, {.type = 23, .hitPoints = 500}, m, m + 2);
    const auto spent = arena.records.object(4, {.type = 33, .hitPoints = 500, .flags = kObjectFlagDestroyed}, m + 1, m);
    // Object 2 is about to be destroyed and must have its byte cleared. Object 4 is marked
    // destroyed already, so its 9 has to survive.
    arena.mem.write8(ImpactLayout::kObjectBytes + 2, 9);
    arena.mem.write8(ImpactLayout::kObjectBytes + 4, 9);
    detonate();
    EXPECT_TRUE(inner.isDestroyed());
    // The countdown is checked as a range and not as one value: 4 to 11 allows 8 values in the
    // inner ring, 8 to 23 allows 16 in the outer.
    EXPECT_GE(inner.countdown(), 4);
    EXPECT_LE(inner.countdown(), 11);
    EXPECT_TRUE(outer.isDestroyed());
    EXPECT_GE(outer.countdown(), 8);
    EXPECT_LE(outer.countdown(), 23);
    EXPECT_EQ(inner.hitPoints(), 500) << "destroyed outright, hit points untouched";
    EXPECT_EQ(arena.mem.read8(ImpactLayout::kObjectBytes + 2), 0);
    EXPECT_EQ(spent.countdown(), 0);
    EXPECT_EQ(arena.mem.read8(ImpactLayout::kObjectBytes + 4), 9);
}

TEST(WithCombatRuntime, AnswersItsFiveRoutinesWithZeroAndPassesTheRest) {
    CombatArena arena;
    arena.routines.answer(0x12345, 99);
    const auto e = arena.records.enemy({.kind = 11, .health = 10});
    PlayerControlMemory mem = arena.mem;
    EXPECT_EQ(arena.combatChain(mem, kRoutineEnemyHurt, e.address(), 0, 0), 0u);
    EXPECT_EQ(e.aiState(), 6);
    // Just the low 16 bits of the argument select the sequence, so 0xFFFF0007 starts 7. The speed
    // below is cut the same way: 0x10040 becomes 64, and heading 0x800 points it along +z.
    EXPECT_EQ(arena.combatChain(mem, kRoutineStartAnimationSequence, e.address(), 0xFFFF0007, 0), 0u);
    EXPECT_EQ(e.sequenceNumber(), 7);
    EXPECT_EQ(arena.combatChain(mem, kRoutineSetHeadingVelocity, e.address(), 0x800, 0x10040), 0u);
    EXPECT_EQ(e.velocityZ(), 64);
    EXPECT_EQ(arena.combatChain(mem, kRoutineEnemyDeath, e.address(), 0, 0), 0u);
    EXPECT_EQ(e.aiState(), 7);
    EXPECT_EQ(arena.combatChain(mem, 0x12345, 1, 2, 3), 99u);
    // The script saw the foreign id and nothing else, so the combat calls above were answered
    // before they reached it.
    EXPECT_EQ(arena.routines.calls(), (std::vector<Call>{{0x12345, 1, 2, 3}}));
    // The empty next causes no error while the layer is built; it throws when a foreign id has to
    // be passed on.
    const OriginalHook overEmpty = withCombatRuntime(OriginalHook{});
    EXPECT_THROW(overEmpty(mem, 0x12345, 0, 0, 0), std::bad_function_call);
}

}  // namespace
}  // namespace morvath::original
