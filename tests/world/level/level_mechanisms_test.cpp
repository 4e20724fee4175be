// The player's use action, the per-tick work of lifts, sinking panels and re-locking doors, and
// walk-on triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/level_program.h"
#include "fixtures/logic_level.h"
#include "original/image/image_layout.h"
#include "original/level/door_switch_record.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "world/level/kelvarin_logic.h"

namespace morvath {
namespace {

using fixtures::CallLog;
using fixtures::LevelBuilder;
using fixtures::LogicLevel;
using original::GridCellLayout;
using original::ObjectRecordView;
namespace cmd = fixtures::cmd;
namespace layout = original::layout;
namespace object_type = original::object_type;

// Yaw 0 looks along +z by the use action's own rule: (dx, dz) is ahead when
// (-sin(yaw) dx + cos(yaw) dz) / d > 0.55.
constexpr int kLookingAlongZ = 0;
constexpr std::uint16_t kFacingMinusZ = 0;  // a panel face the player sees from smaller z
constexpr std::uint16_t kFacingPlusZ = 4;
constexpr std::uint16_t kFacingPlusX = 6;

// The view reads and writes the level's own memory, so a value set through it is what the next use
// or tick sees, and a view made after such a call shows the result.
ObjectRecordView objectRecord(const LogicLevel& level, std::uint32_t object) {
    return ObjectRecordView(level.mem(), original::objectRecordAddress(layout::kObjectTable, object));
}

// A 5 x 9 open room with the legend's walls, one panel (object 0) at column 2, row 4 and an
// action that presses it.
LevelBuilder panelRoom(std::uint8_t type, std::uint16_t facing, std::vector<std::string> rows = {}) {
    // Nine rows of five cells keep the panel at column 2, row 4 in the middle of the room. Rows
    // passed by a case must include that cell; row 3 is where an obstacle stands between the panel
    // and a player at smaller z.
    if (rows.empty()) rows = std::vector<std::string>(9, ".....");
    // The two legend letters block a path for different reasons: 'w' by its cell type, 'c' by
    // having floor and ceiling at the same height. The empty action takes number 0, so the chain
    // that presses the panel is action 1.
    return LevelBuilder()
        .legend('w', {.type = original::cell_type::kWall})
        .legend('c', {.floor = 20, .ceiling = 20})
        .grid(rows)
        .object({.column = 2, .row = 4, .type = type, .direction = facing})
        .action({})
        .actionChain({}, {cmd::panel(0)});
}

struct UseCase {
    const char* name;
    // The view runs along +z, so a negative dz puts the panel ahead: dz = -1099 is a panel 1099
    // units in front of the player.
    int dx, dz;  // the player's position relative to the panel
    int yaw = kLookingAlongZ;
    std::uint16_t facing = kFacingMinusZ;
    std::uint8_t type = object_type::kPowerPanel;
    // Unlike dx and dz this is passed on unchanged as the player's height, so a negative value
    // puts the player below the panel.
    int y = 0;
    std::vector<std::string> rows = {};
    std::wstring result;
};

// Neighbouring cases bracket the limits: 1099 is in reach and 1100 is not, a height difference of
// 1023 passes and 1024 fails. Reach is measured on the floor plan, since 600 ahead and 1023 up is
// about 1186 in space and still counts. By the 0.55 rule a panel 300 behind scores -1 and one to
// the side scores 0, yet both are pressed, so a close enough panel needs no facing. At 400 to the
// side the rule applies again.
TEST(KelvarinLogicUse, PanelSearch) {
    const std::wstring kPressed = L"Panel activated";
    const UseCase cases[] = {
        {"a panel 1099 ahead", 0, -1099, kLookingAlongZ, kFacingMinusZ, object_type::kPowerPanel, 0, {}, kPressed},
        {"a panel 1100 ahead", 0, -1100, kLookingAlongZ, kFacingMinusZ, object_type::kPowerPanel, 0, {}, L""},
        {"a panel 300 behind", 0, 300, kLookingAlongZ, kFacingPlusZ, object_type::kPowerPanel, 0, {}, kPressed},
        {"a panel 349 to the side", -349, 0, kLookingAlongZ, kFacingPlusX, object_type::kPowerPanel, 0, {},
         kPressed},
        {"a panel 400 to the side", -400, 0, kLookingAlongZ, kFacingPlusX, object_type::kPowerPanel, 0, {}, L""},
        {"a panel turned away, the only one in reach", 0, -600, kLookingAlongZ, kFacingPlusZ,
         object_type::kPowerPanel, 0, {}, L""},
        {"a floor panel from behind its face", 0, -600, kLookingAlongZ, kFacingPlusZ, object_type::kFloorPanel, 0,
         {}, kPressed},
        {"a panel 1023 above", 0, -600, kLookingAlongZ, kFacingMinusZ, object_type::kPowerPanel, -1023, {},
         kPressed},
        {"a panel 1024 above", 0, -600, kLookingAlongZ, kFacingMinusZ, object_type::kPowerPanel, -1024, {}, L""},
        {"a wall between", 0, -900, kLookingAlongZ, kFacingMinusZ, object_type::kPowerPanel, 0,
         {".....", ".....", ".....", "..w..", ".....", ".....", ".....", ".....", "....."}, L""},
        {"a closed cell between", 0, -900, kLookingAlongZ, kFacingMinusZ, object_type::kPowerPanel, 0,
         {".....", ".....", ".....", "..c..", ".....", ".....", ".....", ".....", "....."}, L""},
        {"a wall beside the line", 0, -900, kLookingAlongZ, kFacingMinusZ, object_type::kPowerPanel, 0,
         {".....", ".....", ".....", ".w...", ".....", ".....", ".....", ".....", "....."}, kPressed},
    };
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level per case is needed because a press leaves the panel used, and a used panel
        // answers with an empty message, just like one out of reach.
        LogicLevel level(panelRoom(c.type, c.facing, c.rows));
        // The player is placed from the position the logic itself holds for the panel, so the
        // distances are exact wherever in its cell the panel sits.
        const PanelRecord& panel = level.logic.panels.at(0);
        // The player stands at (dx, dz) from the panel (rows run along +z; walls at row 3 lie
        // between a player in row 2 and the panel in row 4).
        EXPECT_EQ(level.logic.use(level.mem(), level.doors, panel.x + c.dx, c.y, panel.z + c.dz, c.yaw), c.result);
    }
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// Once a panel is found, the press ends in success, silence or one of several messages, and the
// sound is expected on success alone. The door next to the used panel shows that such a panel ends
// the search: the use action does not go on to doors. In the last case the action naming the panel
// has no uses left, and the light action beside it must not run in its place.
TEST(KelvarinLogicUse, ThePressedPanel) {
    struct Case {
        const char* name;
        LevelBuilder level;
        // Goes into the object's hit points, which hold a panel's used state: 0 is a panel not yet
        // pressed, 2 one already used.
        std::int16_t state = 0;
        std::wstring result;
        CallLog calls;
    } cases[] = {
        {"pressed", panelRoom(object_type::kPowerPanel, kFacingMinusZ), 0, L"Panel activated", {"sound 92"}},
        {"already used: nothing, and no door either",
         panelRoom(object_type::kPowerPanel, kFacingMinusZ).door({.column = 3, .row = 4, .orientation = 2}),
         2, L"", {}},
        {"no action names it", LevelBuilder().size(5, 9).object({.column = 2, .row = 4, .type = 24}).action({}).actionChain(
                                   {}, {cmd::light(0)}),
         0, L"No action linked to this panel", {}},
        {"its action fails with a message", panelRoom(object_type::kBatteryPanel, kFacingMinusZ), 0,
         L"Battery required", {}},
        {"its action fails without one", LevelBuilder().size(5, 9).object({.column = 2, .row = 4, .type = 24}).action({}).actionChain(
                                             {.uses = 0}, {cmd::panel(0)}).actionChain({}, {cmd::light(0)}),
         0, L"Panel inactive", {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level(c.level);
        // Set after the level is built, so the case also relies on the use action reading the
        // state from the object record at the moment of the press.
        objectRecord(level, 0).setHitPoints(c.state);
        const PanelRecord& panel = level.logic.panels.at(0);
        // 500 units straight ahead is well inside the 1100 reach, so the outcome depends on the
        // panel's state and its action, not on the search.
        EXPECT_EQ(level.logic.use(level.mem(), level.doors, panel.x, 0, panel.z - 500, kLookingAlongZ), c.result);
        EXPECT_EQ(level.calls, c.calls);
    }
}

TEST(KelvarinLogicUse, TheNearestPanelWins) {
    // Objects 0 and 1 at the same distance on either side; object 2 nearer.
    auto builder = LevelBuilder()
                       .size(5, 9)
                       .object({.column = 1, .row = 4, .type = 24})
                       .object({.column = 3, .row = 4, .type = 24})
                       .action({})
                       .actionChain({}, {cmd::panel(0), cmd::light(0)})
                       .actionChain({}, {cmd::panel(1), cmd::light(1)})
                       .light({})
                       .light({});
    // The two actions switch different lights, which is how the recorded calls tell which panel
    // was pressed; the message and the sound are the same for both.
    LogicLevel level(builder);
    const PanelRecord& left = level.logic.panels[0];
    // Halfway between columns 1 and 3 each panel is 512 to the side and 700 ahead. That is about
    // 867 units away with a facing score of about 0.81, so both qualify and their distances tie.
    const int x = (left.x + level.logic.panels[1].x) / 2;
    EXPECT_EQ(level.logic.use(level.mem(), level.doors, x, 0, left.z - 700, kLookingAlongZ), L"Panel activated");
    // The last number of a light call is the light's index, so "light 1 0" means object 0's action
    // ran. A search that replaced its choice on equal distance would give "light 1 1".
    EXPECT_EQ(level.calls, (CallLog{"sound 92", "light 1 0"})) << "a later panel at the same distance does not win";

    // Object 2 is one row closer and in line with the player, 700 - 512 = 188 units ahead, so it
    // must win although it comes last in the table. Its action switches no light, which leaves the
    // sound as the one expected call.
    LogicLevel nearer(builder.object({.column = 2, .row = 3, .type = 24}).actionChain({.uses = 1}, {cmd::panel(2)}));
    nearer.calls.clear();
    EXPECT_EQ(nearer.logic.use(nearer.mem(), nearer.doors, x, 0, left.z - 700, kLookingAlongZ), L"Panel activated");
    EXPECT_EQ(nearer.calls, CallLog{"sound 92"});
    // The press is recorded on the object that won, which confirms the choice independently of the
    // calls.
    EXPECT_NE(objectRecord(nearer, 2).hitPoints(), 0);
}

// A 6 x 8 room with door 0 along x at column 2, row 4 (its position lies on the cell's +x edge).
LevelBuilder doorRoom(fixtures::DoorSpec door) {
    // The position is overwritten here, so cases describe just the lock. The light and the empty
    // action 0 are there for the chains some cases append, which start at action 1.
    door.column = 2;
    door.row = 4;
    return LevelBuilder().size(6, 8).door(door).light({}).action({});
}

// Doors reach further than panels, below 1400 ahead and below 400 behind, and the player's height
// does not matter: 5000 below still works. For a locked door the use action looks for an action
// holding its last switch and runs it. With one switch required that count suffices and the door
// opens; with two it is refused. The type 20 object stands in the far corner, beyond panel reach,
// so that message comes from the door search.
TEST(KelvarinLogicUse, DoorSearch) {
    struct Case {
        const char* name;
        LevelBuilder level;
        int dx, dz;  // the player relative to the door
        int y;
        std::wstring result;
        CallLog calls;
        bool opens;
    } cases[] = {
        {"an unlocked door 1399 ahead, far below", doorRoom({}), 0, -1399, -5000, L"Door activated", {"sound 42"},
         true},
        {"an unlocked door 1400 ahead", doorRoom({}), 0, -1400, 0, L"", {}, false},
        {"an unlocked door 399 behind", doorRoom({}), 0, 399, 0, L"Door activated", {"sound 42"}, true},
        {"an unlocked door 400 behind", doorRoom({}), 0, 400, 0, L"", {}, false},
        {"a locked door and its last switch", doorRoom({.switchesRequired = 1}).actionChain({}, {cmd::doorLastSwitch(0)}),
         0, -800, 0, L"Door activated", {"sound 42"}, true},
        {"a locked door whose last switch is refused", doorRoom({.switchesRequired = 2}).actionChain(
                                                             {}, {cmd::doorLastSwitch(0)}),
         0, -800, 0, L"Power or another switch is required", {}, false},
        {"a locked door whose action has no uses left", doorRoom({.switchesRequired = 1}).actionChain(
                                                              {.uses = 0}, {cmd::doorLastSwitch(0)}),
         0, -800, 0, L"Door locked", {}, false},
        {"a locked door whose switch sits behind a panel", doorRoom({.switchesRequired = 1})
                                                                .object({.column = 0, .row = 0, .type = 20})
                                                                .actionChain({}, {cmd::panel(0), cmd::doorLastSwitch(0)}),
         0, -800, 0, L"Activate the linked power or battery panel", {}, false},
        {"a locked door with no switch at all", doorRoom({.switchesRequired = 1}), 0, -800, 0,
         L"Activate the linked power or battery panel", {}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level(c.level);
        // Cleared first so that a 1 afterwards can come from the use action alone.
        level.doors.doors[0].opening = 0;
        // A reference, not a copy: the same variable gives the player's position before the call
        // and shows the changed opening state after it.
        const KelvarinDoor& door = level.doors.doors[0];
        EXPECT_EQ(level.logic.use(level.mem(), level.doors, door.x + c.dx, c.y, door.z + c.dz, kLookingAlongZ),
                  c.result);
        EXPECT_EQ(level.calls, c.calls);
        EXPECT_EQ(door.opening, c.opens ? 1 : 0);
    }
}

// Lift 0 over column 1, rows 1..2; action 1 counts its switch.
LogicLevel liftLevel(fixtures::LiftSpec lift) {
    // The placement is fixed here whatever the case passes, because the tests name these cells
    // directly: (1, 1) and (1, 2) are on the lift, (2, 2) is beside it. The object stands on the
    // lift's second cell.
    lift.column = 1;
    lift.row = 1;
    lift.depth = 2;
    return LogicLevel(LevelBuilder().size(4, 4).lift(lift).object({.column = 1, .row = 2, .type = 20}).action({}).actionChain(
        {}, {cmd::liftSwitch(0)}));
}

// Runs the level forward and returns lift 0's height after each tick. The level keeps its state,
// so a second call continues where the first stopped, and sounds made on the way are added to the
// level's calls.
std::vector<std::int32_t> heights(LogicLevel& level, int ticks) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < ticks; ++i) {
        level.logic.tick(level.mem(), level.doors, KelvarinDoors::kNoPlayer, 0, KelvarinDoors::kNoPlayer, true);
        out.push_back(level.logic.lifts[0].height);
    }
    return out;
}

TEST(KelvarinLogicTick, AFastLiftArrivesInTwoTicks) {
    LogicLevel level = liftLevel({.stop1 = 3, .flags = original::kLiftFast, .switchesRequired = 1});
    // Stops given in the spec count in steps of 32, so stop 3 would be 96. Height 100 is no
    // multiple of the fast lift's 64 per tick, so the second tick would overshoot to 128 and has
    // to be cut to the stop.
    level.logic.lifts[0].stopHeights[1] = 100;
    ASSERT_TRUE(level.trigger(1));
    // The starting sound comes from the switch itself, before any tick has moved the lift.
    EXPECT_EQ(level.calls, CallLog{"sound 94"});
    EXPECT_EQ(heights(level, 3), (std::vector<std::int32_t>{64, 100, 100}));
    EXPECT_EQ(level.calls, (CallLog{"sound 94", "sound 95"}));
    const LiftRecord& lift = level.logic.lifts[0];
    EXPECT_EQ(lift.moving, 0);
    EXPECT_EQ(lift.currentStop, 1);
    // The third tick is one at rest, after which the previous and current heights agree and no
    // movement is left between them.
    EXPECT_EQ(lift.previousHeight, 100);
    EXPECT_EQ(lift.switchCount, 0u) << "no return delay: it stays, and needs its switch again";
}


// Slow lifts move 32 per tick, so stop 2 at height 64 takes two. In the first case the lift
// arrives on tick 2, and a return delay of 2 holds it through tick 3 and sends it back on tick 4.
// Sound 95 marks an arrival. Sound 94 marks a start by switch or after a delay; a self-running
// lift leaving without a wait is silent, which is why its calls begin with 95.
TEST(KelvarinLogicTick, LiftJourneys) {
    struct Case {
        const char* name;
        fixtures::LiftSpec lift;
        // False for the self-running lifts, which require no switch and set off on the first tick.
        bool switchFirst;
        int ticks;
        // One entry per tick, so the length must equal the tick count.
        std::vector<std::int32_t> heights;
        CallLog calls;
    } cases[] = {
        {"a slow lift with a return delay comes back and waits for its switch",
         {.stop1 = 2, .returnDelay = 2, .switchesRequired = 1}, true, 7,
         {32, 64, 64, 32, 0, 0, 0}, {"sound 94", "sound 95", "sound 94", "sound 95"}},
        {"a lift without a return delay stays", {.stop1 = 2, .switchesRequired = 1}, true, 4, {32, 64, 64, 64},
         {"sound 94", "sound 95"}},
        {"a self-running lift waits at the far stop only",
         {.stop1 = 2, .returnDelay = 2}, false, 9, {32, 64, 64, 32, 0, 32, 64, 64, 32},
         {"sound 95", "sound 94", "sound 95", "sound 95", "sound 94"}},
        {"a cycling self-running lift waits at both stops",
         {.stop1 = 2, .cycle = 1, .returnDelay = 2}, false, 7, {32, 64, 64, 32, 0, 0, 32},
         {"sound 95", "sound 94", "sound 95", "sound 94"}},
        {"a lift starting at stop 1 counts that stop as its start",
         {.stop1 = 1, .flags = original::kLiftStartsAtStop1, .returnDelay = 1, .switchesRequired = 1}, true, 4,
         {0, 32, 32, 32}, {"sound 94", "sound 95", "sound 94", "sound 95"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level = liftLevel(c.lift);
        if (c.switchFirst) {
            ASSERT_TRUE(level.trigger(1));
        }
        // The heights must be taken before the calls are compared, since these ticks are what
        // produce the later sounds.
        EXPECT_EQ(heights(level, c.ticks), c.heights);
        EXPECT_EQ(level.calls, c.calls);
    }
}

TEST(KelvarinLogicTick, ASelfRunningLiftCountsItselfStartedOnce) {
    LogicLevel level = liftLevel({.stop1 = 1});
    heights(level, 6);
    // The count lives in the level's memory while the counted mark sits in the lift's flags. After
    // six ticks the count must still be 1, not one per tick.
    EXPECT_EQ(level.mem().read16(layout::kStartedLiftCount), 1);
    EXPECT_EQ(level.logic.lifts[0].flags & original::kLiftCounted, original::kLiftCounted);
}

TEST(KelvarinLogicTick, LiftsCarryTheirCellsAndObjects) {
    // Stop 4 is height 128, four ticks away, so the lift is still moving at every check below.
    LogicLevel level = liftLevel({.stop1 = 4, .switchesRequired = 1});
    const std::uint32_t onLift = level.cellAddress(1, 2);
    const std::uint32_t offLift = level.cellAddress(2, 2);
    // What a lift carries is decided by the cell stored in the object's record, so the cell has to
    // be set before the first tick.
    objectRecord(level, 0).setCell(onLift);  // the level objects give crates their cells
    ASSERT_TRUE(level.trigger(1));
    heights(level, 2);
    // Cell floors are stored in steps of 32: after two ticks the lift is at 64, so both its cells
    // read 2, while the object's height is in full units.
    EXPECT_EQ(level.mem().read8(level.cellAddress(1, 1) + GridCellLayout::kFloor), 2);
    EXPECT_EQ(level.mem().read8(onLift + GridCellLayout::kFloor), 2);
    EXPECT_EQ(level.mem().read8(offLift + GridCellLayout::kFloor), 0);
    EXPECT_EQ(objectRecord(level, 0).y(), 64);

    // The record is pointed at the neighbouring cell while its height stays as it was. The next
    // tick takes the lift to 96, and an object still being carried would follow.
    objectRecord(level, 0).setCell(offLift);
    heights(level, 1);
    EXPECT_EQ(objectRecord(level, 0).y(), 64) << "an object off the lift stays";

    // Without the step, nothing moves.
    level.logic.tick(level.mem(), level.doors, KelvarinDoors::kNoPlayer, 0, KelvarinDoors::kNoPlayer, false);
    // 96 is short of the stop at 128, so it is the missing step that holds the lift here, not an
    // arrival.
    EXPECT_EQ(level.logic.lifts[0].height, 96);
}

TEST(KelvarinLogicTick, AUsedFloorPanelSinks) {
    LogicLevel level(LevelBuilder()
                         .size(3, 3)
                         .object({.column = 1, .row = 1, .type = object_type::kFloorPanel})
                         .object({.column = 2, .row = 1, .type = object_type::kFloorPanel})
                         .object({.column = 0, .row = 1, .type = object_type::kPowerPanel}));
    // Objects 0 and 2 are marked used and object 1 is not, so sinking is seen to need both a used
    // state and the floor panel type.
    objectRecord(level, 0).setHitPoints(2);
    objectRecord(level, 2).setHitPoints(2);
    const auto tick = [&](bool step) {
        level.logic.tick(level.mem(), level.doors, KelvarinDoors::kNoPlayer, 0, KelvarinDoors::kNoPlayer, step);
    };
    tick(true);
    // The depth sunk is kept in the object's rotation field, 8 down per step.
    EXPECT_EQ(objectRecord(level, 0).rotation(), -8);
    tick(false);
    EXPECT_EQ(objectRecord(level, 0).rotation(), -8);
    // With the first tick this makes 41 steps, enough for 328 at 8 each. The expected -256 is
    // reached after 32, so the rest show that the panel stops there.
    for (int i = 0; i < 40; ++i) tick(true);
    EXPECT_EQ(objectRecord(level, 0).rotation(), -256);
    EXPECT_EQ(objectRecord(level, 1).rotation(), 0) << "an unused floor panel stays";
    EXPECT_EQ(objectRecord(level, 2).rotation(), 0) << "other panels do not sink";
}

// A count is taken back when the door is fully closed, not asked to open, not unlocked for good,
// and has all its switches. It then drops from 2 to 1, or to 0 for a door that starts open. The
// last case shows why this does not repeat: at 1 of 2 the door is short of its switches, so
// further ticks leave the count alone.
TEST(KelvarinLogicTick, ClosedDoorsRelock) {
    struct Case {
        const char* name;
        fixtures::DoorSpec door;
        std::uint8_t count;
        bool unlocked, opening;
        float openness;
        std::uint8_t countAfter;
    } cases[] = {
        {"a closed door opened by its last switch needs it again", {.switchesRequired = 2}, 2, false, false, 0.0f, 1},
        {"a closed door that starts open needs every switch again",
         {.flags = original::kDoorStartsOpen, .switchesRequired = 2}, 2, false, false, 0.0f, 0},
        {"an unlocked door stays unlocked", {.switchesRequired = 2}, 2, true, false, 0.0f, 2},
        {"a door still closing keeps its count", {.switchesRequired = 2}, 2, false, false, 0.5f, 2},
        {"a door asked to open keeps its count", {.switchesRequired = 2}, 2, false, true, 0.0f, 2},
        {"a door short of its switches keeps its count", {.switchesRequired = 2}, 1, false, false, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::DoorSpec spec = c.door;
        spec.column = 2;
        spec.row = 2;
        LogicLevel level(LevelBuilder().size(5, 5).door(spec));
        // The count is part of the level's memory, whereas the unlocked mark belongs to the logic
        // and the motion to the doors, so the state of a case is set in three places. All must be
        // in place before the single tick.
        const auto record = original::DoorSwitchRecordView::ofDoor(level.mem(), 0);
        record.setSwitchCount(c.count);
        level.logic.doorUnlocked[0] = c.unlocked;
        level.doors.doors[0].opening = c.opening;
        level.doors.doors[0].openness = c.openness;
        level.logic.tick(level.mem(), level.doors, KelvarinDoors::kNoPlayer, 0, KelvarinDoors::kNoPlayer, true);
        EXPECT_EQ(record.switchCount(), c.countAfter);
    }
}

TEST(KelvarinLogicTick, WalkOnTriggers) {
    // Cell 'o' runs action 1 once; cell 'u' runs action 2 without limit; cell 'x' runs the exit.
    LogicLevel level(LevelBuilder()
                         .legend('o', {.trigger = 1})
                         .legend('u', {.trigger = 2})
                         .legend('x', {.trigger = 3})
                         .grid({"ou.x"})
                         .light({})
                         .action({})
                         .actionChain({.uses = 1}, {cmd::light(0, 1)})
                         .actionChain({}, {cmd::light(0, 2)})
                         .actionChain({}, {cmd::extraction()}));
    // Cell positions count from the grid's corner, so its origin is subtracted to get world
    // coordinates.
    const original::ImageGrid grid(level.mem());
    // Places the player at the centre of a cell in row 0, runs one tick and returns its message.
    // Calling it twice for the same column means standing still for a second tick.
    const auto standOn = [&](int column, bool step = true) {
        return level.logic.tick(level.mem(), level.doors, column * 512 + 256 - static_cast<int>(grid.originX), 0,
                                256 - static_cast<int>(grid.originZ), step);
    };
    EXPECT_EQ(standOn(0), L"");
    // The logic remembers the action of the cell the player stands on. That is how the next tick
    // tells standing still from stepping on.
    EXPECT_EQ(level.logic.walkOnAction, 1);
    EXPECT_EQ(standOn(0), L"");
    EXPECT_EQ(standOn(0, false), L"");
    EXPECT_EQ(level.calls, CallLog{"light 1 0"}) << "a one-use trigger runs once";

    EXPECT_EQ(standOn(1), L"");
    EXPECT_EQ(standOn(1), L"");
    EXPECT_EQ(level.logic.walkOnAction, 2);
    // Action 2 has no limit on its uses, so it is the restricted run, not a spent use, that keeps
    // the second tick from switching the light again.
    EXPECT_EQ(level.calls, (CallLog{"light 1 0", "light 2 0"})) << "standing on the cell runs it restricted";

    EXPECT_EQ(standOn(2), L"");
    // A cell without a trigger resets the remembered action to 0, so the return to column 1 counts
    // as a new step onto it.
    EXPECT_EQ(level.logic.walkOnAction, 0);
    EXPECT_EQ(standOn(1), L"");
    EXPECT_EQ(level.calls.size(), 3u) << "stepping back on runs it again";

    EXPECT_EQ(standOn(3), L"Extraction complete");
    EXPECT_EQ(standOn(3), L"Extraction complete") << "the restricted run still asks the exit";
    // Changed while the player stays on the exit cell: the answer is worked out again on every
    // tick there, not kept from the first.
    level.exitAllowed = false;
    EXPECT_EQ(standOn(3), L"Mission objectives incomplete \u2014 press B");

    // At x = -20000 there is no cell to read, so nothing replaces the remembered 3. A plain cell
    // inside the grid would have reset it to 0.
    level.logic.tick(level.mem(), level.doors, -20000, 0, 0, true);
    EXPECT_EQ(level.logic.walkOnAction, 3) << "outside the grid the walk-on action is kept";
}

// Going from (0, 1) to (1, 1) covers 512 units, so samples 96 apart also land inside the wall
// cell: the third is at 256 + 288 = 544, past the edge at 512. The path still counts as clear, so
// the whole destination cell is exempt, not just its end point. From 470 to 552 is 82 units, too
// short for any sample. A sample off the grid blocks the path.
TEST(HasClearPath, SamplesEvery96Units) {
    LogicLevel level(LevelBuilder()
                         .legend('w', {.type = original::cell_type::kWall})
                         .legend('c', {.floor = 10, .ceiling = 10})
                         .grid({"....", ".w..", "...c", "...."}));
    const original::ImageGrid grid(level.mem());
    // Gives the world position of a point in a cell. The default offsets are the centre, and an
    // offset may leave the cell: dz = -600 in row 0 lies outside the grid.
    const auto at = [&](int column, int row, int dx = 256, int dz = 256) {
        return std::pair{column * 512 + dx - static_cast<int>(grid.originX), row * 512 + dz - static_cast<int>(grid.originZ)};
    };
    struct Case {
        const char* name;
        std::pair<int, int> from, to;
        bool clear;
    } cases[] = {
        {"along an open row", at(0, 0), at(3, 0), true},
        {"through a wall", at(0, 1), at(2, 1), false},
        {"through a closed cell", at(3, 0), at(3, 3), false},
        {"into a wall cell: the destination is not tested", at(0, 1), at(1, 1), true},
        {"closer than 96 units, across a wall", at(0, 1, 470), at(1, 1, 40), true},
        {"a sample outside the grid", at(0, 0), at(0, 0, 256, -600), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasClearPath(level.mem(), c.from.first, c.from.second, c.to.first, c.to.second), c.clear);
    }
}

}  // namespace
}  // namespace morvath
