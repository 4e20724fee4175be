/*
 * Checks a player's movement step in a level grid, with slides, impulses, walls, floor damage and
 * zone changes, and also the vector rotation and speed helpers beside it. A test builds a small
 * room, puts the player at the centre of a cell, sets speeds or flags and takes one or more steps.
 * The step updates the player state and the grid and announces effects through a callback, which
 * the helper class records. State carries over from step to step, so tests compare positions
 * before and after or clear the reports in between.
 */
#include "original/player/player_movement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/sine_table.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;

// The defaulted comparison lets the tests compare whole lists of reports, including their order.
struct Report {
    std::uint32_t routine, a0, a1;
    bool operator==(const Report&) const = default;
};

// A loaded level with the player standing in it and every report recorded.
class Walk {
public:
    explicit Walk(const LevelBuilder& level, int column, int row)
        : loaded_(level.load()), grid_(loaded_.grid()), sine_(fixtures::sineTableValues()) {
        // A cell is 512 units wide, so the offset is half the level. It has to be set first, as x
        // and z are stored relative to the level's middle: in a 7 × 7 room the offset is 1792, and
        // cell (3, 3) gives 3 × 512 + 256 - 1792 = 0.
        state.offsetX = static_cast<std::uint16_t>(grid_.width * 256);
        state.offsetZ = static_cast<std::uint16_t>(grid_.height * 256);
        state.x = static_cast<std::int16_t>(column * 512 + 256 - state.offsetX);
        state.z = static_cast<std::int16_t>(row * 512 + 256 - state.offsetZ);
        state.cellIndex = static_cast<std::uint32_t>(column + row * grid_.width);
        // The height lookup takes coordinates counted from the grid's corner, without the offset.
        state.y = grid_.floorHeight(column * 512 + 256, row * 512 + 256);
        // Starting in the cell's own zone keeps the first step from reporting a zone change.
        state.zone = grid_.cells[state.cellIndex].zone;
        state.angleC = 0;
        // The callback holds a pointer to this object, so a copy of a Walk would record into the
        // original.
        callback = [this](std::uint32_t routine, std::uint32_t a0, std::uint32_t a1, WorldPlayerState&, LevelGrid&) {
            reports.push_back({routine, a0, a1});
        };
    }

    // Takes one step with the current callback, which a test may have replaced.
    void step() { playerMoveWithWorld(state, grid_, sine_, callback); }
    // Reports other than the one every step makes.
    std::vector<Report> events() const {
        std::vector<Report> out;
        for (const auto& r : reports) if (r.routine != kRoutineStepReport) out.push_back(r);
        return out;
    }
    LevelGrid& grid() { return grid_; }
    std::span<const std::int16_t> sine() const { return sine_; }

    WorldPlayerState state;
    WorldEventCallback callback;
    std::vector<Report> reports;

private:
    fixtures::LoadedLevel loaded_;
    LevelGrid grid_;
    std::vector<std::int16_t> sine_;
};

// An open 7 × 7 room of one cell kind, walled round.
LevelBuilder room(char kind) {
    // Walls take the outer rows and columns, so 1 to 5 can be walked on and (3, 3) is the middle.
    std::vector<std::string> rows(7, "#" + std::string(5, kind) + "#");
    rows.front() = rows.back() = std::string(7, '#');
    return LevelBuilder().grid(rows);
}

// Without forward speed the slide pushes 128. With speed, 10 and -40 both get 32, while 100 gets
// 100, or 68 when the flag takes 32 off.
TEST(PlayerMoveTest, SlidesPushDownhill) {
    // The push is what the slide adds to the same step on a plain floor.
    struct Case { const char* name; char slide; std::int16_t vz; std::uint8_t moveFlags; int pushX, pushZ; } cases[] = {
        {"'5' at vz = 0 pushes 128 towards -z", '5', 0, 0, 0, -128},
        {"'5' at vz = 10 pushes 32", '5', 10, 0, 0, -32},
        {"'5' at vz = -40 pushes 32", '5', -40, 0, 0, -32},
        {"'5' at vz = 100 pushes 100", '5', 100, 0, 0, -100},
        {"'5' at vz = 100 with move flag 1 pushes 68", '5', 100, kMoveSlideSlower, 0, -68},
        {"'6' pushes towards +x", '6', 0, 0, 128, 0},
        {"'7' pushes towards -x", '7', 0, 0, -128, 0},
        {"'8' pushes towards +z", '8', 0, 0, 0, 128},
    };
    for (const auto& c : cases) {
        // Each run starts with a new room, so the plain and the sliding step differ in the floor
        // alone.
        auto run = [&](char kind) {
            Walk walk(room(kind), 3, 3);
            walk.state.vz = c.vz;
            walk.state.moveFlags = c.moveFlags;
            const auto x0 = walk.state.x, z0 = walk.state.z;
            walk.step();
            return std::pair<int, int>{walk.state.x - x0, walk.state.z - z0};
        };
        const auto plain = run('.');
        const auto slid = run(c.slide);
        // The movement from vz is in both runs and cancels out, which leaves the push.
        EXPECT_EQ(slid.first - plain.first, c.pushX) << c.name;
        EXPECT_EQ(slid.second - plain.second, c.pushZ) << c.name;
    }
}

// Each step moves by the present strength and then takes 8 off, stopping at 0: 20 gives 20, 12, 4,
// and then nothing. A full turn is 4096, so angle 0 points to +z, 1024 to -x and 2048 to -z.
TEST(PlayerMoveTest, ImpulseDecaysByEightAStep) {
    struct Case { const char* name; std::int16_t strength; std::uint16_t angle; std::vector<int> dz, dx; } cases[] = {
        {"20 along +z", 20, 0, {20, 12, 4, 0, 0}, {0, 0, 0, 0, 0}},
        {"9 along -x", 9, 1024, {0, 0, 0}, {-9, -1, 0}},
        {"8 stops after one push", 8, 2048, {-8, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        Walk walk(room('.'), 3, 3);
        walk.state.impulseStrength = c.strength;
        walk.state.impulseAngle = c.angle;
        for (std::size_t i = 0; i < c.dz.size(); ++i) {
            const auto x0 = walk.state.x, z0 = walk.state.z;
            walk.step();
            EXPECT_EQ(walk.state.z - z0, c.dz[i]) << c.name << " step " << i;
            EXPECT_EQ(walk.state.x - x0, c.dx[i]) << c.name << " step " << i;
        }
        EXPECT_EQ(walk.state.impulseStrength, 0) << c.name;
    }
}

// Three steps are taken because the damage comes again on each step, not just on arrival.
TEST(PlayerMoveTest, FloorEffectsWhileStandingOnTheFloor) {
    struct Case {
        const char* name;
        char floor;
        std::int16_t guardA, guardB;
        std::vector<Report> perStep;
        bool damagingBit;
    } cases[] = {
        {"corrosive floor: 5 points", 'c', 0, 0, {{kRoutineApplyPlayerDamage, 5, 5}}, true},
        {"molten floor: 10 points", 'm', 0, 0, {{kRoutineApplyPlayerDamage, 10, 5}}, true},
        {"mildly corrosive floor: 1 point", 'w', 0, 0, {{kRoutineApplyPlayerDamage, 1, 5}}, true},
        {"a ramp reports nothing", '1', 0, 0, {}, false},
        {"a slow floor reports nothing", 's', 0, 0, {}, false},
        {"guard A stops damaging floors", 'c', 30, 0, {}, false},
        {"guard B stops damaging floors", 'm', 0, 900, {}, false},
        // The lethal floor's damage is the health mirror (sign-extended): the fall takes all of it.
        {"lethal floor", 'L', 0, 0, {{kRoutineLethalFloor, 0xFFFFFFFE, 5}}, false},
        {"lethal floor acts through the guards", 'L', 30, 900, {{kRoutineLethalFloor, 0xFFFFFFFE, 5}}, false},
    };
    for (const auto& c : cases) {
        Walk walk(room(c.floor), 3, 3);
        walk.state.floorGuardA = c.guardA;
        walk.state.floorGuardB = c.guardB;
        // A nonzero marker, so that the clearing by the lethal floor can be seen.
        walk.state.floorGuardBExtra = 7;
        walk.state.health = -2;
        for (int step = 0; step < 3; ++step) {
            // Empties the list so that each step is compared by itself.
            walk.reports.clear();
            walk.step();
            EXPECT_EQ(walk.events(), c.perStep) << c.name << " step " << step;
            EXPECT_EQ((walk.state.statusFlags & kStatusOnDamagingFloor) != 0, c.damagingBit) << c.name;
        }
        // Only the lethal floor clears guard B and the word after it; the health is the callback's to change.
        EXPECT_EQ(walk.state.health, -2) << c.name;
        // Outside the lethal floor guard B keeps its 900 through all three steps; movement does
        // not count it down.
        EXPECT_EQ(walk.state.floorGuardB, c.floor == 'L' ? 0 : c.guardB) << c.name;
        EXPECT_EQ(walk.state.floorGuardBExtra, c.floor == 'L' ? 0 : 7) << c.name;
    }
}

TEST(PlayerMoveTest, ALethalFloorReportsTheHealthItTakes) {
    Walk walk(room('L'), 3, 3);
    walk.state.health = 100;
    // The first argument follows the player's health, here 100, and is not a fixed amount.
    walk.step();
    EXPECT_EQ(walk.events(), (std::vector<Report>{{kRoutineLethalFloor, 100, 5}}));
}

TEST(PlayerMoveTest, NoFloorEffectsOnAStepThatChangesTheHeight) {
    // A corrosive cell one step up: entering it changes the height, so only standing still on
    // it afterwards reports damage.
    LevelBuilder level = room('.');
    // A floor step is 32 units, so floor 2 lies at 64.
    level.cell(3, 2, {.type = cell_type::kCorrosiveFloor, .floor = 2});
    Walk walk(level, 3, 3);
    walk.state.angleB = 2048;  // forward is -z
    // From the middle of row 3, at z = 1792, 300 units back lead to 1492, which is in row 2 (1024
    // to 1535).
    walk.state.vz = 300;
    walk.step();
    EXPECT_EQ(walk.state.cellIndex, 3u + 2 * 7);
    EXPECT_EQ(walk.state.y, 64);
    EXPECT_TRUE(walk.events().empty());
    // Standing still keeps the height, so the floor takes effect on this step.
    walk.state.vz = 0;
    walk.step();
    EXPECT_EQ(walk.events(), (std::vector<Report>{{kRoutineApplyPlayerDamage, 5, 5}}));

    // Walking up a ramp: the height changes every step and nothing is reported.
    LevelBuilder rising = room('1');
    // Each row starts 4 steps, or 128 units, above the one before. Over 512 units that is a slope
    // of one in four, so 100 units forward raise the player by 25.
    for (int row = 1; row <= 5; ++row) {
        rising.editCell(3, row, [&](fixtures::CellSpec& c) { c.floor = static_cast<std::uint8_t>(4 * (row - 1)); });
    }
    Walk ramp(rising, 3, 1);
    ramp.state.vz = 100;
    // The walk starts at z = 768, and its third step crosses into row 2 at 1024; the equal rise
    // there shows that the ramps join without a jump.
    for (int i = 0; i < 5; ++i) {
        const auto y0 = ramp.state.y;
        ramp.step();
        EXPECT_EQ(ramp.state.y, y0 + 25);
    }
    EXPECT_TRUE(ramp.events().empty());
}

TEST(PlayerMoveTest, ZoneChangesAreReportedAndTheCellIsOccupied) {
    LevelBuilder level = room('.');
    level.cell(3, 4, {.zone = 6});
    Walk walk(level, 3, 3);
    walk.state.reportMask = 0xFF00;
    walk.state.reportValue = -2;  // sign-extended before the mask
    // From the middle of row 3, 400 units pass the border 256 units away and end in row 4.
    walk.state.vz = 400;
    walk.step();
    // The order matters: the old zone is left, the new one entered, and the step report comes
    // last. Its value is 0xFFFFFFFE & 0xFF00 = 0xFF00.
    EXPECT_EQ(walk.reports, (std::vector<Report>{{kRoutineZoneLeft, 0, 0}, {kRoutineZoneEntered, 6, 0},
                                                 {kRoutineStepReport, 0xFF00, 0}}));
    EXPECT_EQ(walk.state.zone, 6);
    EXPECT_EQ(walk.state.cellIndex, 3u + 4 * 7);
    EXPECT_EQ(walk.grid().cells[3 + 4 * 7].occupant, kOccupantPlayer);
    // The cell left behind has to be freed, or the player would occupy two cells.
    EXPECT_EQ(walk.grid().cells[3 + 3 * 7].occupant, 0);

    // Staying in the zone reports nothing more.
    walk.reports.clear();
    walk.state.vz = 10;
    walk.step();
    EXPECT_EQ(walk.events(), std::vector<Report>{});
}

TEST(PlayerMoveTest, TheZoneCallbackMayMoveThePlayer) {
    LevelBuilder level = room('.');
    level.cell(3, 4, {.zone = 6}).cell(1, 1, {.floor = 3});
    Walk walk(level, 3, 3);
    walk.state.vz = 400;
    walk.callback = [](std::uint32_t routine, std::uint32_t, std::uint32_t, WorldPlayerState& s, LevelGrid&) {
        // 768 is the middle of column 1 and row 1, made relative to the level's middle by taking
        // off the offsets.
        if (routine == kRoutineZoneEntered) { s.x = static_cast<std::int16_t>(768 - s.offsetX); s.z = static_cast<std::int16_t>(768 - s.offsetZ); }
    };
    walk.step();
    // The cell and the height must be worked out from the position after the callback; values kept
    // from before it would give row 4 and height 0.
    EXPECT_EQ(walk.state.cellIndex, 1u + 1 * 7);
    EXPECT_EQ(walk.state.y, 96);
}

TEST(PlayerMoveTest, WallsStopThePlayer) {
    Walk walk(room('.'), 3, 3);
    walk.state.vz = 200;  // towards +z, walls at row 6
    for (int i = 0; i < 10; ++i) walk.step();
    // Five full steps lead from 1792 to 2792. A sixth would reach 2992, too near the wall at 3072,
    // so the player is held 201 units short of it, at 2871.
    EXPECT_EQ(walk.state.z + walk.state.offsetZ, 6 * 512 - 201);
    EXPECT_EQ(walk.state.x + walk.state.offsetX, 3 * 512 + 256);
}

TEST(PlayerMoveTest, AStaleCellIndexTouchesNoCellOutsideTheGrid) {
    Walk walk(room('.'), 3, 3);
    // The grid has 49 cells. The step normally frees the old cell, so it must check this index
    // first and then work out the new one from the position.
    walk.state.cellIndex = 1000000;  // left over from a larger level
    walk.step();
    EXPECT_EQ(walk.state.cellIndex, 3u + 3 * 7);
    EXPECT_EQ(walk.grid().cells[3 + 3 * 7].occupant, kOccupantPlayer);
}

TEST(PlayerMoveTest, AnEmptyCallbackThrowsAtTheFirstReport) {
    Walk walk(room('.'), 3, 3);
    walk.callback = nullptr;
    // The step report is made on each step, so even standing on a plain floor is enough to call
    // the empty callback.
    EXPECT_THROW(walk.step(), std::bad_function_call);
}

// A quarter turn is 1024. Turning about b by that much takes +z to -x, and about a it takes +y to
// +z.
TEST(RotationTest, MatrixAndVectors) {
    const auto sine = fixtures::sineTableValues();
    struct Case { const char* name; Vector3 angles, v, expected; } cases[] = {
        {"identity", {0, 0, 0}, {100, 200, 300}, {100, 200, 300}},
        {"b = 1024", {0, 1024, 0}, {0, 0, 300}, {-300, 0, 0}},
        {"b = 2048", {0, 2048, 0}, {100, 0, 300}, {-100, 0, -300}},
        {"c = 2048 turns x and y", {0, 0, 2048}, {100, 50, 300}, {-100, -50, 300}},
        {"a = 1024", {1024, 0, 0}, {0, 100, 0}, {0, 0, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(rotateVector(sine, c.angles, c.v), c.expected) << c.name;
    // The offset is added after the rotation: -300 + 1 = -299.
    EXPECT_EQ(rotateVectorAndAdd(sine, {0, 1024, 0}, {0, 0, 300}, {1, 2, 3}), (Vector3{-299, 2, 3}));
    // A sine table that is too short is refused before any lookup, even for angles of 0.
    EXPECT_THROW(rotationMatrix(std::span(sine).first(100), 0, 0, 0), std::invalid_argument);
}

// Slow floors 5 and 9 halve both the gain and the cap, and moving sideways halves them again.
// Sideways on a slow floor therefore gains 12 / 4 = 3 up to 144 / 4 = 36, so 40 drops to 36.
TEST(PlayerSpeedTest, AcceleratesUpToTheMaximum) {
    struct Case {
        const char* name;
        bool forward;
        std::uint8_t floorType;
        std::int16_t noSlowdown;
        std::uint16_t speed;
        std::uint16_t expected;
        // The default lets rows that do not test the acceleration leave it out.
        std::int16_t acceleration = 12;
    } cases[] = {
        {"forward on open floor", true, 0, 0, 0, 12},
        {"forward capped at the maximum", true, 0, 0, 140, 144},
        {"forward on slow floor 5 halves", true, 5, 0, 0, 6},
        {"forward on slow floor 9 caps at half", true, 9, 0, 70, 72},
        {"boots: no slowdown", true, 5, 30, 0, 12},
        {"sideways on open floor", false, 0, 0, 0, 6},
        {"sideways capped at half", false, 0, 0, 70, 72},
        {"sideways on slow floor quarters", false, 9, 0, 0, 3},
        {"sideways on slow floor capped at a quarter", false, 5, 0, 40, 36},
        {"above the cap falls to the cap", false, 0, 0, 144, 72},
        // A negative acceleration shifts arithmetically (-9 >> 1 = -5, -9 >> 2 = -3), keeping its sign.
        {"a negative acceleration slows forward", true, 0, 0, 20, 11, -9},
        {"a negative acceleration slows sideways by half of it, rounded down", false, 0, 0, 20, 15, -9},
        {"a negative acceleration on slow floor sideways by a quarter, rounded down", false, 5, 0, 20, 17, -9},
    };
    for (const auto& c : cases) {
        PlayerSpeed speed{c.speed, 144, c.acceleration, c.noSlowdown, c.floorType};
        // accelerateSlow is the sideways case. A speed above its cap falls to it in a single call,
        // as 144 to 72 shows.
        c.forward ? speed.accelerateForward() : speed.accelerateSlow();
        EXPECT_EQ(speed.speed, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace morvath::original
