/*
 * Checks the level logic: what loading a level writes into the image and into the logic's own
 * lists, and how actions run afterwards. An action is a chain of commands; the player, a panel
 * press or an entity starts it, and its effect shows in the return value, the log of routine
 * calls, the uses left and the image. KelvarinDoors has to be loaded before the logic, because the
 * logic's load sets doors opening and counts the unlocked ones. LogicLevel bundles image, doors,
 * logic and log, and most cases change and compare state through it.
 */
#include "world/level/kelvarin_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "fixtures/level_program.h"
#include "fixtures/logic_level.h"
#include "original/image/image_layout.h"
#include "original/level/door_switch_record.h"
#include "original/level/level_command_routines.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/level/object_record.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_record.h"

namespace morvath {
namespace {

using fixtures::CallLog;
using fixtures::LevelBuilder;
using fixtures::LogicLevel;
using original::DoorSwitchRecordView;
using original::GridCellLayout;
using original::LevelHeaderLayout;
using original::ObjectRecordView;
using original::PlayerControlMemory;
using testing::errorOf;
namespace cmd = fixtures::cmd;
namespace layout = original::layout;
namespace object_type = original::object_type;

ObjectRecordView objectRecord(PlayerControlMemory mem, std::uint32_t object) {
    return ObjectRecordView(mem, original::objectRecordAddress(layout::kObjectTable, object));
}

TEST(KelvarinLogicLoad, PanelsObjectsDoorsAndCounters) {
    const auto builder = LevelBuilder()
                             .legend('^', {.floor = 4})
                             .grid({"######",
                                    "#...^#",
                                    "#....#",
                                    "######"})
                             .object({.column = 4, .row = 1, .type = object_type::kBatteryPanel, .direction = 3})
                             .object({.column = 3, .row = 1, .type = 20, .hitPoints = 5})
                             .object({.column = 4, .row = 2, .type = object_type::kFloorPanel, .direction = 6})
                             .object({.column = 1, .row = 2, .type = object_type::kFloorPanel})
                             .door({.column = 1, .row = 1, .switchesRequired = 1})
                             .door({.column = 2, .row = 2})
                             .door({.column = 3, .row = 2, .flags = original::kDoorStartsOpen, .switchesRequired = 2})
                             .lift({.column = 4, .row = 1})
                             .action({})
                             .action({.uses = 3})
                             .action({.uses = 255})
                             .actionChain({}, {cmd::light(0)});
    auto loaded = builder.load();
    const PlayerControlMemory mem = loaded.mem();
    // Batteries and the mode flag get values other than 0 so that the resets checked below cannot
    // pass by accident.
    original::CarriedLoot(mem).setBatteries(4);
    mem.write8(layout::kNonCampaignModeFlag, 1);
    // A fill other than 0 makes any field that load leaves unwritten show up in the zero checks
    // further down.
    mem.fill(layout::kObjectTable, 40 * 4, 0xEE);  // stale records of an earlier level

    KelvarinDoors doors;
    doors.load(mem, LogicLevel::kDoorHeight);
    KelvarinLogic logic;
    // Results of an earlier level, which load has to clear before the new one starts.
    logic.message = L"old";
    logic.unsupportedCount = logic.panelCount = 7;
    logic.walkOnAction = 2;
    logic.touchedObjects = {1};
    logic.load(mem, doors, true);
    const original::ImageGrid grid(mem);
    const original::LevelHeaderView header(mem);

    // Object 1 has type 20 and is no panel, so it gets no entry, and a panel's place in the list
    // differs from its object number: panels[1] is object 2.
    ASSERT_EQ(logic.panels.size(), 3u);
    const PanelRecord& battery = logic.panels[0];
    EXPECT_EQ(battery.object, 0u);
    EXPECT_EQ(battery.type, object_type::kBatteryPanel);
    EXPECT_EQ(battery.facing, 3u);
    EXPECT_EQ(battery.cell, grid.cellAddress(4, 1));
    // Panels sit at the middle of their cell: column 4 gives 4 * 512 + 256 = 2304, less the level
    // origin.
    EXPECT_EQ(battery.x, 4 * 512 + 256 - static_cast<std::int32_t>(grid.originX));
    EXPECT_EQ(battery.z, 512 + 256 - static_cast<std::int32_t>(grid.originZ));
    EXPECT_EQ(battery.height, 4 * 32);
    EXPECT_EQ(logic.panels[1].object, 2u);
    EXPECT_EQ(logic.panels[1].facing, 6u);
    EXPECT_EQ(logic.panels[2].object, 3u);

    // Every record is cleared to its type; panels are marked spent for the damage routines.
    const std::uint8_t types[] = {object_type::kBatteryPanel, 20, object_type::kFloorPanel, object_type::kFloorPanel};
    for (std::uint32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const ObjectRecordView record = objectRecord(mem, n);
        EXPECT_EQ(record.type(), types[n]);
        EXPECT_EQ(record.flags(), object_type::isPanel(types[n]) ? 1 : 0);
        EXPECT_EQ(record.hitPoints(), 0);
        EXPECT_EQ(record.cell(), 0u);
        EXPECT_EQ(record.x(), 0);
    }
    EXPECT_EQ(mem.read32(layout::kObjectTableAddress), layout::kObjectTable);
    EXPECT_EQ(mem.read32(layout::kDoorSwitchTableAddress), layout::kDoorSwitchTable);
    EXPECT_EQ(header.total(object_type::kBatteryPanel), 1);
    EXPECT_EQ(header.total(object_type::kFloorPanel), 2);
    EXPECT_EQ(header.total(LevelHeaderLayout::kDoorKind), 3);
    EXPECT_EQ(header.total(LevelHeaderLayout::kLiftKind), 1);
    EXPECT_EQ(original::CarriedLoot(mem).batteries(), 0);
    EXPECT_EQ(mem.read8(layout::kNonCampaignModeFlag), 0);

    // Doors: a door needing no switches is unlocked and opens; it and the door that starts open
    // are counted.
    const auto door = [&](std::uint32_t n) { return DoorSwitchRecordView::ofDoor(mem, n); };
    // Door 0 still waits for a switch, so it gets no flag. Door 1 needs none and is unlocked at
    // once. Door 2 needs two switches but starts open, which sets the unlocked flag as well.
    EXPECT_EQ(door(0).flags(), 0);
    EXPECT_EQ(door(0).switchesRequired(), 1);
    EXPECT_EQ(door(1).flags(), original::kDoorUnlocked);
    EXPECT_EQ(door(2).flags(), original::kDoorStartsOpen | original::kDoorUnlocked);
    EXPECT_EQ(door(2).switchesRequired(), 2);
    // The logic's own list differs from the flags in the image: door 2 has the unlocked flag there
    // but is false here, because it is open from the start and not through unlocking.
    EXPECT_EQ(logic.doorUnlocked, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(doors.doors[0].opening, 0);
    EXPECT_EQ(doors.doors[1].opening, 1);
    EXPECT_EQ(doors.openedCount, 0u) << "set opening, not requested";
    EXPECT_EQ(mem.read16(layout::kUnlockedDoorCount), 2);

    EXPECT_EQ(logic.objectUsed, std::vector<bool>(4, false));
    EXPECT_EQ(logic.actionTable, header.actionTable());
    EXPECT_EQ(logic.commandTable, header.commandTable());
    EXPECT_EQ(logic.actionCount, 4u);
    EXPECT_EQ(logic.commandCount, 1u);
    // An action without a stated number has 255, which stands for unlimited; only action 1 has a
    // limit.
    EXPECT_EQ(logic.usesLeft, (std::vector<int>{255, 3, 255, 255}));
    EXPECT_TRUE(logic.rearmPanels);
    EXPECT_TRUE(logic.message.empty());
    EXPECT_EQ(logic.unsupportedCount, 0u);
    EXPECT_EQ(logic.panelCount, 0u);
    EXPECT_EQ(logic.walkOnAction, 0);
    EXPECT_TRUE(logic.touchedObjects.empty());
}

TEST(KelvarinLogicLoad, Lifts) {
    // The level routines set stop 0 to the floor of the lift's cell (2 under '^') and raise stop 1
    // by it.
    struct Case {
        // Heights are floor units times 32. A lift on '^' has its stop 1 raised by 2, so 9 becomes
        // 11 and the height 352; on a plain floor stop 1 stays 3 and gives 96. Load also adds flag
        // bits: 0x20 when bit 0 makes the lift start at stop 1, and 0x40 when it has a cycle, so
        // 0x01 with a cycle becomes 0x61.
        const char* name;
        fixtures::LiftSpec lift;
        std::uint32_t flags;
        std::uint8_t stop;
        std::int32_t height;
    } cases[] = {
        {"at stop 0", {.column = 1, .row = 1, .width = 2, .depth = 1, .stop1 = 9}, 0, 0, 64},
        {"starting at stop 1", {.column = 1, .row = 1, .stop1 = 9, .flags = 0x11}, 0x31, 1, 352},
        {"cycling", {.column = 2, .row = 1, .depth = 2, .stop1 = 3, .cycle = 5}, 0x40, 0, 64},
        {"cycling from stop 1", {.column = 2, .row = 2, .stop1 = 3, .flags = 0x01, .cycle = 1}, 0x61, 1, 96},
        {"bits 5 to 7 of the entry kept when neither", {.column = 1, .row = 2, .flags = 0xE0}, 0xE0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::LiftSpec spec = c.lift;
        // The same values go into every case, so that the plain copies into the lift record are
        // checked whatever the flags are.
        spec.switchesRequired = 2;
        spec.initialSwitchCount = 1;
        spec.returnDelay = 30;
        spec.kept = 77;
        LogicLevel level(LevelBuilder()
                             .legend('^', {.floor = 2})
                             .grid({"#####", "#^^.#", "#...#", "#####"})
                             .lift(spec)
                             .object({.column = spec.column, .row = spec.row, .type = object_type::kPowerPanel}));
        ASSERT_EQ(level.logic.lifts.size(), 1u);
        const LiftRecord& lift = level.logic.lifts[0];
        const original::ImageGrid grid(level.mem());
        EXPECT_EQ(lift.entry, original::LevelHeaderView(level.mem()).liftTable());
        EXPECT_EQ(lift.kept, 77u);
        EXPECT_EQ(lift.width, spec.width);
        EXPECT_EQ(lift.depth, spec.depth);
        EXPECT_EQ(lift.column, spec.column);
        EXPECT_EQ(lift.row, spec.row);
        EXPECT_EQ(lift.switchesRequired, 2u);
        EXPECT_EQ(lift.switchCount, 1u);
        EXPECT_EQ(lift.returnDelay, 30u);
        EXPECT_EQ(lift.flags, c.flags);
        EXPECT_EQ(lift.x, spec.column * 512 + 256 - static_cast<std::int32_t>(grid.originX));
        EXPECT_EQ(lift.z, spec.row * 512 + 256 - static_cast<std::int32_t>(grid.originZ));
        EXPECT_EQ(lift.currentStop, c.stop);
        EXPECT_EQ(lift.targetStop, c.stop);
        EXPECT_EQ(lift.height, c.height);
        EXPECT_EQ(lift.previousHeight, c.height);
        EXPECT_EQ(lift.moving, 0);
        EXPECT_EQ(lift.delayCounter, 0);
        // The floor is written to the whole rectangle, not just to the cell that names the lift;
        // in the first case that is columns 1 and 2.
        for (std::uint32_t r = 0; r < spec.depth; ++r) {
            for (std::uint32_t col = 0; col < spec.width; ++col) {
                EXPECT_EQ(level.mem().read8(level.cellAddress(spec.column + col, spec.row + r) + GridCellLayout::kFloor),
                          c.height / 32);
            }
        }
        // The panel stands on the lift's first cell. When the lift starts at stop 1 the panel must
        // be at 352 and not at the 64 the cell was built with, so its height has to reflect the
        // floor after the lift is placed.
        EXPECT_EQ(level.logic.panels[0].height, c.height) << "a panel on a lift takes its height";
    }
}

TEST(KelvarinLogicLoad, ALiftOutsideTheGridChangesNothing) {
    // Column 3 plus width 2 ends at 5 in a grid 4 wide, and row 2 plus depth 2 ends at 4 in one 3
    // high.
    struct Case {
        const char* name;
        fixtures::LiftSpec lift;
    } cases[] = {
        {"past the last column", {.column = 3, .row = 1, .width = 2}},
        {"past the last row", {.column = 1, .row = 2, .depth = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = LevelBuilder()
                          .size(4, 3)
                          .object({.column = 1, .row = 1, .type = object_type::kPowerPanel})
                          .door({.column = 2, .row = 1})
                          .lift({.column = 0, .row = 0, .stop0 = 5})
                          .lift(c.lift)
                          .load();
        KelvarinDoors doors;
        doors.load(loaded.mem(), LogicLevel::kDoorHeight);
        // Taken after the doors have written their cells, so a difference can come only from the
        // logic's load. The first lift is valid, so its writes could show if the rectangles were
        // not all checked first.
        const std::vector<std::uint8_t> before(loaded.image->bytes().begin(), loaded.image->bytes().end());
        KelvarinLogic logic;
        logic.message = L"kept";
        EXPECT_EQ(errorOf([&] { logic.load(loaded.mem(), doors, false); }), "Lift rectangle outside grid");
        EXPECT_TRUE(std::equal(before.begin(), before.end(), loaded.image->bytes().begin()));
        EXPECT_EQ(logic.message, L"kept");
        EXPECT_TRUE(logic.lifts.empty());
        // A door needing no switches is set opening by a load that succeeds, so 0 shows that the
        // doors were left alone too.
        EXPECT_EQ(doors.doors[0].opening, 0);
    }
    // Exactly at the edge is inside.
    LogicLevel edge(LevelBuilder().size(4, 3).lift({.column = 2, .row = 1, .width = 2, .depth = 2}));
    EXPECT_EQ(edge.logic.lifts.size(), 1u);
}

// Action 1 runs `chain`; object 0 is a battery panel, object 1 a power panel, object 2 a stage
// panel; door 0 is barred, so a door switch on it makes a chain fail after its panels.
LevelBuilder actionRoom(fixtures::ActionSpec action, std::vector<fixtures::CommandSpec> chain) {
    // The order of the calls fixes the numbers used by the commands: objects 0, 1 and 2 and door
    // 0. The empty action comes first because action 0 does not run, so the chain has to be action
    // 1.
    return LevelBuilder()
        .size(5, 5)
        .light({})
        .door({.column = 3, .row = 3, .flags = 0x08, .switchesRequired = 1})
        .object({.column = 1, .row = 1, .type = object_type::kBatteryPanel})
        .object({.column = 2, .row = 1, .type = object_type::kPowerPanel})
        .object({.column = 3, .row = 1, .type = object_type::kStagePanel})
        .action({})
        .actionChain(action, std::move(chain));
}

TEST(KelvarinLogicActions, UsesAndTriggers) {
    // A successful run takes one use, so two uses allow two runs, and the third is refused before
    // any command is called.
    LogicLevel twice(actionRoom({.uses = 2}, {cmd::light(0)}));
    EXPECT_TRUE(twice.trigger(1));
    EXPECT_TRUE(twice.trigger(1));
    EXPECT_FALSE(twice.trigger(1));
    EXPECT_EQ(twice.calls, CallLog(2, "light 1 0"));
    EXPECT_EQ(twice.logic.usesLeft[1], 0);

    LogicLevel unlimited(actionRoom({.uses = 255}, {cmd::light(0)}));
    // 300 runs are more than a countdown from 255 could serve, so this shows that 255 is left
    // alone rather than used up slowly.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(unlimited.trigger(1));
    EXPECT_EQ(unlimited.logic.usesLeft[1], 255);

    LogicLevel failing(actionRoom({.uses = 1}, {cmd::unsupported(12)}));
    EXPECT_FALSE(failing.trigger(1));
    EXPECT_EQ(failing.logic.usesLeft[1], 1) << "a failed run uses nothing";

    // The mask names who may start the action: 1 the player, 2 an entity, and 3 both. The room has
    // actions 0 and 1, so 2 is the first number past the table.
    struct Case {
        const char* name;
        std::uint8_t mask;
        std::uint32_t action, trigger;
        bool ok;
    } cases[] = {
        {"the player starts a player's action", 1, 1, kTriggeredByPlayer, true},
        {"an entity does not", 1, 1, kTriggeredByEntity, false},
        {"an entity starts an entity's action", 2, 1, kTriggeredByEntity, true},
        {"the player does not", 2, 1, kTriggeredByPlayer, false},
        {"a mask of both", 3, 1, kTriggeredByEntity, true},
        {"action 0 never runs", 3, 0, kTriggeredByPlayer, false},
        {"an action past the table", 3, 2, kTriggeredByPlayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level(actionRoom({.mask = c.mask}, {cmd::light(0)}));
        EXPECT_EQ(level.trigger(c.action, false, c.trigger), c.ok);
    }
}

TEST(KelvarinLogicActions, ARunAfterTheWalkOnRunIsRestrictedOnlyForThePlayerOnFoot) {
    // walkOnAction holds the action the player's walk onto a cell has already run. While the
    // player on foot triggers that same number, the light command is refused and its routine is
    // not called; a panel press, an entity or a different number makes it an ordinary run.
    struct Case {
        const char* name;
        bool fromPanel;
        std::uint32_t trigger;
        std::int32_t walkOnAction;
        bool lit;
    } cases[] = {
        {"the player still on the cell", false, kTriggeredByPlayer, 1, false},
        {"another cell's action", false, kTriggeredByPlayer, 2, true},
        {"a panel press", true, kTriggeredByPlayer, 1, true},
        {"an entity", false, kTriggeredByEntity, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level(actionRoom({.mask = 3}, {cmd::light(0)}));
        level.logic.walkOnAction = c.walkOnAction;
        EXPECT_EQ(level.trigger(1, c.fromPanel, c.trigger), c.lit);
        EXPECT_EQ(level.calls.size(), c.lit ? 1u : 0u);
    }
}

TEST(KelvarinLogicActions, PanelBookkeeping) {
    // The expected lines are the net difference after all presses. A battery that is taken and
    // given back leaves none, while the count of panel commands stays at 1, as it is not rolled
    // back. The limited power panel has 4 uses left after two presses, because the second finds it
    // in state 2, fails and costs neither a use nor a panel command.
    struct Case {
        const char* name;
        fixtures::ActionSpec action;
        std::vector<fixtures::CommandSpec> chain;
        bool rearm = false;
        bool nonCampaign = false;
        std::vector<bool> ok;  // one press per entry
        std::vector<std::string> changes;
    } cases[] = {
        {"a failed action gives the battery back", {}, {cmd::panel(0), cmd::doorSwitch(0)}, false, false, {false},
         {"panel commands 1"}},
        {"a successful battery panel keeps it", {}, {cmd::panel(0)}, false, false, {true},
         {"object 0: state 2", "batteries 0", "tally 22: 1", "panel commands 1"}},
        {"in the non-campaign mode nothing was taken, nothing is given back", {},
         {cmd::panel(0), cmd::doorSwitch(0)}, false, true, {false}, {"panel commands 1"}},
        {"an unlimited power panel re-arms and is tallied once", {.uses = 255}, {cmd::panel(1)}, false, false,
         {true, true, true}, {"object 1: state 0, used", "tally 24: 1", "panel commands 3"}},
        {"a limited power panel stays used", {.uses = 5}, {cmd::panel(1)}, false, false, {true, false},
         {"object 1: state 2", "action 1: 4 uses left", "tally 24: 1", "panel commands 1"}},
        {"an unlimited power panel of a failed action re-arms untallied", {.uses = 255},
         {cmd::panel(1), cmd::doorSwitch(0)}, false, false, {false, false}, {"panel commands 2"}},
        {"a stage panel re-arms only where panels re-arm", {.uses = 255}, {cmd::panel(2)}, true, false,
         {true, true}, {"object 2: state 0, used", "tally 27: 1", "panel commands 2"}},
        {"a stage panel elsewhere stays used", {.uses = 255}, {cmd::panel(2)}, false, false, {true, false},
         {"object 2: state 2", "tally 27: 1", "panel commands 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level(actionRoom(c.action, c.chain), c.rearm);
        level.setBatteries(1);
        if (c.nonCampaign) {
            level.mem().write8(layout::kNonCampaignModeFlag, 1);
            level.mem().write8(original::LevelCommandWords::kTimedEventReady, 1);
        }
        // Taken after the setup above, so the batteries and mode words do not appear as changes.
        const std::vector<std::string> before = level.state();
        for (std::size_t i = 0; i < c.ok.size(); ++i) EXPECT_EQ(level.trigger(1), c.ok[i]) << "press " << i;
        EXPECT_EQ(fixtures::changedLines(before, level.state()), c.changes);
        // The list must be empty again after a run, whether it succeeded or failed, or the next
        // run would start with another run's objects.
        EXPECT_TRUE(level.logic.touchedObjects.empty());
    }
}

// An entity record whose position vector lies in the projectile pool's vector table.
struct Entity {
    static constexpr std::uint32_t kRecord = layout::kProjectilePool;
    static constexpr std::uint32_t kPosition = layout::kProjectilePositions;

    static void place(const LogicLevel& level, std::uint32_t column, std::uint32_t row) {
        const original::ImageGrid grid(level.mem());
        moveTo(level, static_cast<std::int16_t>(column * 512 + 256 - grid.originX),
               static_cast<std::int16_t>(row * 512 + 256 - grid.originZ));
    }
    static void moveTo(const LogicLevel& level, std::int16_t x, std::int16_t z) {
        // The record holds the address of its position, not the position itself, so this pointer
        // must be in place before enterCellTrigger can find the entity's cell.
        level.mem().write32(kRecord + original::ProjectileRecordLayout::kPosition, kPosition);
        // The cast keeps the bit pattern, so negative coordinates survive the unsigned write.
        level.mem().write16(kPosition + original::ProjectileVectorLayout::kX, static_cast<std::uint16_t>(x));
        level.mem().write16(kPosition + original::ProjectileVectorLayout::kZ, static_cast<std::uint16_t>(z));
    }
    static std::uint8_t lastTrigger(const LogicLevel& level) {
        return level.mem().read8(kRecord + original::ProjectileRecordLayout::kLastTriggerAction);
    }
};

TEST(KelvarinLogicActions, EntitiesRunTriggerCellsOncePerEntry) {
    // Cell 't' runs action 1 (entities only); cell 'p' runs action 2 (the player only).
    LogicLevel level(LevelBuilder()
                         .legend('t', {.trigger = 1})
                         .legend('p', {.trigger = 2})
                         .grid({"#####", "#.tp#", "#####"})
                         .light({})
                         .action({})
                         .actionChain({.mask = 2}, {cmd::light(0, 1)})
                         .actionChain({.mask = 1}, {cmd::light(0, 2)}));
    // A value that no trigger here uses, so a change made by an entity's run would be seen at the
    // end.
    level.logic.walkOnAction = 5;
    const auto enter = [&] { level.logic.enterCellTrigger(level.mem(), level.doors, Entity::kRecord); };

    Entity::place(level, 2, 1);
    enter();
    EXPECT_EQ(level.calls, CallLog{"light 1 0"});
    // The entity's record remembers the action that ran; as long as it matches the cell's action,
    // the cell does not fire again.
    EXPECT_EQ(Entity::lastTrigger(level), 1);
    enter();
    EXPECT_EQ(level.calls.size(), 1u) << "staying in the cell runs nothing";

    Entity::place(level, 1, 1);
    enter();
    EXPECT_EQ(Entity::lastTrigger(level), 0) << "a cell without a trigger forgets the last one";
    Entity::place(level, 2, 1);
    enter();
    EXPECT_EQ(level.calls.size(), 2u) << "entering again runs it again";

    Entity::place(level, 3, 1);
    // Action 2 accepts the player only, so the run fails and no action is remembered; the entity
    // asks again on the next call if it stays there.
    enter();
    EXPECT_EQ(Entity::lastTrigger(level), 0) << "a refused trigger is tried again";
    EXPECT_EQ(level.calls.size(), 2u);

    Entity::moveTo(level, -30000, 0);
    // A marker other than 0 tells leaving the byte alone from clearing it, which is what a cell
    // without a trigger does.
    level.mem().write8(Entity::kRecord + original::ProjectileRecordLayout::kLastTriggerAction, 9);
    enter();
    EXPECT_EQ(Entity::lastTrigger(level), 9) << "outside the grid nothing happens";
    EXPECT_EQ(level.logic.walkOnAction, 5) << "the player's walk-on action is not disturbed";
}

TEST(KelvarinLogicLookups, ActionHasCommand) {
    // Action 1: light 0, panel 2. Action 2: a loop without a panel. Action 3: a next index past the
    // commands before its panel.
    LogicLevel level(LevelBuilder()
                         .size(3, 3)
                         .action({})
                         .actionChain({}, {cmd::light(0), cmd::panel(2)})
                         .action({.firstCommand = 2})
                         .action({.firstCommand = 4})
                         .command(cmd::linkedTo(cmd::light(0), 3))
                         .command(cmd::linkedTo(cmd::light(1), 2))
                         .command(cmd::linkedTo(cmd::light(0), 9)));
    constexpr auto kPanel = static_cast<std::uint8_t>(original::LevelOpcode::kPanel);
    constexpr auto kLight = static_cast<std::uint8_t>(original::LevelOpcode::kLight);
    // Commands 0 and 1 come from the chain, so action 2 starts at 2 and goes round 2 and 3, and
    // action 3 starts at 4, whose next is 9 with five commands in the table. The walk needs a
    // bound of its own, or the loop would not end when the opcode is missing.
    struct Case {
        const char* name;
        std::uint32_t action;
        std::uint8_t opcode;
        std::uint32_t target;
        bool holds;
    } cases[] = {
        {"the panel later in the chain", 1, kPanel, 2, true},
        {"another panel", 1, kPanel, 3, false},
        {"any panel", 1, kPanel, KelvarinLogic::kAnyTarget, true},
        {"the first command", 1, kLight, 0, true},
        {"a looping chain ends", 2, kPanel, KelvarinLogic::kAnyTarget, false},
        {"a command in the loop", 2, kLight, 1, true},
        {"a next index past the commands ends the walk", 3, kPanel, KelvarinLogic::kAnyTarget, false},
        {"action 0", 0, kLight, KelvarinLogic::kAnyTarget, false},
        {"an action past the table", 4, kLight, KelvarinLogic::kAnyTarget, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(level.logic.actionHasCommand(level.mem(), c.action, c.opcode, c.target), c.holds);
    }
}

TEST(KelvarinLogicLookups, ActionForPanel) {
    // Candidates are ranked by who may start them first and by place in the chain second: a
    // player's action starting with the panel, a player's naming it later, an entity's starting
    // with it, an entity's naming it later. A better rank wins even with the higher action number.
    // 0 means none, and is free for that because action 0 does not run.
    struct Case {
        const char* name;
        LevelBuilder program;
        std::uint32_t action;
    } cases[] = {
        {"a player's action starting with the panel wins over an earlier one naming it later",
         LevelBuilder().actionChain({}, {}).actionChain({}, {cmd::light(0), cmd::panel(4)}).actionChain(
             {}, {cmd::panel(4)}),
         2},
        {"a player's action naming it later wins over an entity's starting with it",
         LevelBuilder().actionChain({}, {}).actionChain({.mask = 2}, {cmd::panel(4)}).actionChain(
             {}, {cmd::light(0), cmd::panel(4)}),
         2},
        {"an entity's action starting with it", LevelBuilder().actionChain({}, {}).actionChain(
                                                     {.mask = 2}, {cmd::light(0), cmd::panel(4)})
                                                     .actionChain({.mask = 2}, {cmd::panel(4)}),
         2},
        {"an entity's action naming it", LevelBuilder().actionChain({}, {}).actionChain(
                                              {.mask = 2}, {cmd::light(0), cmd::panel(4)}),
         1},
        {"no action names it", LevelBuilder().actionChain({}, {}).actionChain({}, {cmd::panel(3)}), 0},
        {"a level with fewer than two actions", LevelBuilder().actionChain({}, {cmd::panel(4)}), 0},
    };
    // Not const, because size() changes the builder stored in the case.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level(c.program.size(3, 3));
        EXPECT_EQ(level.logic.actionForPanel(level.mem(), 4), c.action);
    }
}

TEST(KelvarinLogicLookups, IsObjectActivated) {
    // A single use keeps the panel in its used state; with 255 uses it would re-arm and go back to
    // state 0.
    LogicLevel level(actionRoom({.uses = 1}, {cmd::panel(1)}));
    EXPECT_FALSE(isObjectActivated(level.mem(), 1));
    EXPECT_TRUE(level.trigger(1));
    EXPECT_TRUE(isObjectActivated(level.mem(), 1));
    EXPECT_FALSE(isObjectActivated(level.mem(), 0));
}

TEST(KelvarinLogicActions, RunActionIsAPanelRunWithoutTheActionTable) {
    LogicLevel level(actionRoom({.mask = 0, .uses = 0}, {cmd::panel(1), cmd::light(0)}));
    EXPECT_FALSE(level.trigger(1)) << "no trigger and no uses";
    // The last argument is the number of a command and not of an action, so neither the mask nor
    // the uses, both 0 here, can stop the run.
    EXPECT_TRUE(level.logic.runAction(level.mem(), level.doors, 0));
    EXPECT_EQ(level.calls, (CallLog{"sound 92", "light 1 0"}));
    // 300 is past the two commands, so the run fails and gives the reason in message.
    EXPECT_FALSE(level.logic.runAction(level.mem(), level.doors, 300));
    EXPECT_EQ(level.logic.message, L"Invalid level action");
}

TEST(KelvarinLogicDoors, SwitchesCountTowardsUnlocking) {
    // Action 1: one switch on door 0 (needs 2); action 2: one switch on door 1, which starts open.
    LogicLevel level(LevelBuilder()
                         .size(6, 4)
                         .door({.column = 2, .row = 1, .switchesRequired = 2})
                         .door({.column = 2, .row = 2, .flags = original::kDoorStartsOpen, .switchesRequired = 1})
                         .action({})
                         .actionChain({}, {cmd::doorSwitch(0)})
                         .actionChain({}, {cmd::doorSwitch(1)}));
    const auto unlocked = [&] { return level.mem().read16(layout::kUnlockedDoorCount); };
    EXPECT_EQ(unlocked(), 1) << "the door that starts open";
    // The first of two switches leaves the door shut. The second completes it, which unlocks the
    // door, sets it opening and raises the count of unlocked doors from 1 to 2.
    EXPECT_TRUE(level.trigger(1));
    EXPECT_FALSE(level.logic.doorUnlocked[0]);
    EXPECT_EQ(level.doors.doors[0].opening, 0);
    EXPECT_TRUE(level.trigger(1));
    EXPECT_TRUE(level.logic.doorUnlocked[0]);
    EXPECT_EQ(level.doors.doors[0].opening, 1);
    EXPECT_EQ(unlocked(), 2);
    EXPECT_TRUE(level.trigger(1)) << "a complete door takes further switches without the routine";
    // The count stops at the required 2, although three runs succeeded.
    EXPECT_EQ(DoorSwitchRecordView::ofDoor(level.mem(), 0).switchCount(), 2);
    EXPECT_EQ(unlocked(), 2);

    // This door was counted when the level was loaded, so completing it must not count it a second
    // time.
    EXPECT_TRUE(level.trigger(2));
    EXPECT_EQ(unlocked(), 1 + 1) << "completing the door that starts open adds nothing";
    EXPECT_FALSE(level.logic.doorUnlocked[1]) << "a door that starts open is never marked unlocked";
}

}  // namespace
}  // namespace morvath
