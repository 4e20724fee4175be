// The command interpreter: every opcode from a known state, and the chain rules around them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/level_program.h"
#include "fixtures/logic_level.h"
#include "original/image/image_layout.h"
#include "original/level/door_switch_record.h"
#include "original/level/level_definition.h"
#include "original/level/object_record.h"
#include "world/level/kelvarin_logic.h"

namespace morvath {
namespace {

using fixtures::CallLog;
using fixtures::CommandSpec;
using fixtures::LevelBuilder;
using fixtures::LogicLevel;
using original::DoorSwitchRecordView;
namespace cmd = fixtures::cmd;
namespace object_type = original::object_type;

// With this bit set a door switch command fails with kNoSwitch, even when the door's switch count
// is already complete.
constexpr std::uint8_t kBarred = 0x08;

// Two lights, two pickup placements, two enemy triggers; door 0 needs 2 switches, door 1 starts
// open and needs 1, door 2 is barred; lift 0 needs 3 switches and has 1, lift 1 needs 1; object 0
// is a battery panel, object 1 a power panel, object 2 a crate. Action 1 runs `chain`.
LevelBuilder commandRoom(std::vector<CommandSpec> chain) {
    // Records are numbered in the order of these calls, and the expected texts below name them by
    // number, such as "door 0" or "lift 1". Add new records after the existing ones of their kind,
    // or the commands and expectations will point at different records. The empty action takes
    // number 0, which leaves number 1 for the chain.
    return LevelBuilder()
        .grid({"########",
               "#......#",
               "#......#",
               "#......#",
               "#......#",
               "########"})
        .light({})
        .light({})
        .pickup({.column = 1, .row = 1})
        .pickup({.column = 2, .row = 1})
        .spawn({.column = 1, .row = 2})
        .spawn({.column = 2, .row = 2})
        .door({.column = 3, .row = 1, .switchesRequired = 2})
        .door({.column = 3, .row = 3, .flags = original::kDoorStartsOpen, .switchesRequired = 1})
        .door({.column = 5, .row = 2, .flags = kBarred, .switchesRequired = 1})
        .lift({.column = 1, .row = 4, .stop1 = 4, .switchesRequired = 3, .initialSwitchCount = 1})
        .lift({.column = 5, .row = 4, .stop1 = 4, .switchesRequired = 1})
        .object({.column = 6, .row = 1, .type = object_type::kBatteryPanel})
        .object({.column = 6, .row = 2, .type = object_type::kPowerPanel})
        .object({.column = 6, .row = 3, .type = 20})
        .action({})
        .actionChain({}, std::move(chain));
}

// Overwrites the count and the whole flag byte together. A door that needs to keep a flag has to
// pass it again, as the barred case does with a count of 1 and kBarred; leaving the argument out
// clears the flags to 0.
void setDoorSwitches(LogicLevel& level, std::uint32_t door, std::uint8_t count, std::uint8_t flags = 0) {
    const auto record = DoorSwitchRecordView::ofDoor(level.mem(), door);
    record.setSwitchCount(count);
    record.setFlags(flags);
}

// A panel keeps its used state in the hit point field of its object record. State 2 marks the
// battery panel as used and state 1 the power panel, the same values that a successful panel
// command leaves behind in the cases below.
void setPanelState(LogicLevel& level, std::uint32_t object, std::int16_t state) {
    original::ObjectRecordView(level.mem(), original::objectRecordAddress(original::layout::kObjectTable, object))
        .setHitPoints(state);
}

// Door refusals that give a reason use this text: a barred door, or a last switch command while
// more than one switch is still missing. An index past the doors is refused with an empty message
// instead.
const std::wstring kNoSwitch = L"Power or another switch is required";
// One text covers several lift refusals: a last switch command that comes too early, a lift that
// is moving, one whose return delay is running, and one whose count is already complete.
const std::wstring kLiftRefused = L"Lift requires another switch";
// Left by an opcode the logic does not carry out. Such a command also raises the unsupported
// counter by one and ends the chain, even in a restricted run.
const std::wstring kNotIntegrated = L"This level mechanism is not integrated yet";

// Each row is run as a chain of one command in a fresh room and judged by four results: the return
// value, the message, the hook calls and the lines of state that changed. A row has to list all of
// its effects, since an unlisted call or change fails the comparison.
TEST(LevelCommands, EveryOpcodeFromAKnownState) {
    // Switch amounts near the byte limit behave differently for doors and lifts. Door 0 at 1 plus
    // 255 makes 256, which is compared with the requirement before it is cut to a byte, so the
    // door is held at 2/2 and unlocks. Lift 0 at 1 plus 255 is cut first, giving 0/3, and the lift
    // stays where it is.
    struct Case {
        const char* name;
        CommandSpec command;
        // Optional preparation of the room. It runs before the state is recorded, so what it
        // alters does not show up in the expected changes.
        std::function<void(LogicLevel&)> before;
        // Passed on to the run. Without fromPanel, the panel and last door switch commands are
        // refused with no message. With restricted set, only extraction is still carried out,
        // while unsupported opcodes go on reporting themselves.
        bool fromPanel = true, restricted = false;
        // False does not always mean that something was refused: a chain holding only a skipped
        // command also returns false, with no message and no change.
        bool ok = false;
        // An empty text is checked too, so a refusal that should be silent fails the row if it
        // leaves a message. Extraction does not replace a message that is already there, as the
        // "Earlier" row shows.
        std::wstring message;
        // Hook calls in the order they were made. The amount comes before the index, the reverse
        // of the command's arguments: light(1, 3) is logged as "light 3 1".
        CallLog calls;
        // State lines that differ after the run, in their new form. Completing door 0 with a plain
        // switch lists "unlocked", while completing it with the last switch command does not, and
        // that missing word is how the rows show that the door can be locked again.
        std::vector<std::string> changes;
    } cases[] = {
        // 0, 2, 3: forwarded to their hooks below their counts.
        {"light: amount and light go to the hook", cmd::light(1, 3), {}, true, false, true, L"", {"light 3 1"}, {}},
        {"light past the level's lights is refused without a message", cmd::light(2), {}, true, false, false, L"", {}, {}},
        {"light in a restricted run is refused", cmd::light(0), {}, false, true, false, L"", {}, {}},
        {"pickup placement", cmd::pickup(1, 2), {}, true, false, true, L"", {"pickup 2 1"}, {}},
        {"pickup past the placements is refused", cmd::pickup(2), {}, true, false, false, L"", {}, {}},
        {"pickup in a restricted run is refused", cmd::pickup(0), {}, false, true, false, L"", {}, {}},
        {"enemy trigger", cmd::enemyTrigger(0, 1), {}, false, false, true, L"", {"enemy 1 0"}, {}},
        {"enemy trigger past the spawn entries is refused", cmd::enemyTrigger(2), {}, true, false, false, L"", {}, {}},
        {"enemy trigger in a restricted run is refused", cmd::enemyTrigger(0), {}, false, true, false, L"", {}, {}},
        // 9: no count check.
        {"texture step of any group", cmd::textureStep(200, 4), {}, false, false, true, L"", {"texture 4 200"}, {}},
        {"texture step in a restricted run is refused", cmd::textureStep(0), {}, false, true, false, L"", {}, {}},

        // 1: door switch.
        {"door switch: the first of two counts", cmd::doorSwitch(0), {}, false, false, true, L"", {},
         {"door 0: switches 1/2, flags 0x00"}},
        {"door switch: the second of two unlocks and opens the door", cmd::doorSwitch(0),
         [](LogicLevel& l) { setDoorSwitches(l, 0, 1); }, false, false, true, L"", {},
         {"door 0: switches 2/2, flags 0x80, unlocked, opening", "unlocked doors 2"}},
        {"door switch on a complete door succeeds without opening it", cmd::doorSwitch(0),
         [](LogicLevel& l) { setDoorSwitches(l, 0, 2, original::kDoorUnlocked); }, false, false, true, L"", {}, {}},
        {"door switch carried past the requirement unlocks the door", cmd::doorSwitch(0, 5), {}, false, false, true,
         L"", {}, {"door 0: switches 2/2, flags 0x80, unlocked, opening", "unlocked doors 2"}},
        {"door switch whose sum passes 255 still unlocks (held before the byte cut)", cmd::doorSwitch(0, 255),
         [](LogicLevel& l) { setDoorSwitches(l, 0, 1); }, false, false, true, L"", {},
         {"door 0: switches 2/2, flags 0x80, unlocked, opening", "unlocked doors 2"}},
        {"door switch on a door that starts open counts nothing more", cmd::doorSwitch(1), {}, false, false, true,
         L"", {}, {"door 1: switches 1/1, flags 0xC0, opening"}},
        {"door switch on a barred door", cmd::doorSwitch(2), {}, false, false, false, kNoSwitch, {}, {}},
        {"door switch on a barred door whose count is complete still asks the routine", cmd::doorSwitch(2),
         [](LogicLevel& l) { setDoorSwitches(l, 2, 1, kBarred); }, false, false, false, kNoSwitch, {}, {}},
        {"door switch past the doors is refused", cmd::doorSwitch(3), {}, false, false, false, L"", {}, {}},
        {"door switch in a restricted run is refused", cmd::doorSwitch(0), {}, false, true, false, L"", {}, {}},

        // 6: door last switch, from a panel only.
        {"last door switch outside a panel run is refused", cmd::doorLastSwitch(0),
         [](LogicLevel& l) { setDoorSwitches(l, 0, 1); }, false, false, false, L"", {}, {}},
        {"last door switch before the last one", cmd::doorLastSwitch(0), {}, true, false, false, kNoSwitch, {}, {}},
        {"last door switch completes and opens the door, which stays re-lockable", cmd::doorLastSwitch(0),
         [](LogicLevel& l) { setDoorSwitches(l, 0, 1); }, true, false, true, L"", {},
         {"door 0: switches 2/2, flags 0x80, opening", "unlocked doors 2"}},
        {"last door switch on a complete door opens it", cmd::doorLastSwitch(0),
         [](LogicLevel& l) { setDoorSwitches(l, 0, 2, original::kDoorUnlocked); }, true, false, true, L"", {},
         {"door 0: switches 2/2, flags 0x80, opening"}},
        {"last door switch past the doors is refused", cmd::doorLastSwitch(3), {}, true, false, false, L"", {}, {}},

        // 4: panel, from a panel only.
        {"battery panel with a battery", cmd::panel(0), [](LogicLevel& l) { l.setBatteries(1); }, true, false, true,
         L"", {"sound 92"}, {"object 0: state 2", "batteries 0", "tally 22: 1", "panel commands 1"}},
        {"power panel with mode byte 1", cmd::panel(1, 1), {}, true, false, true, L"", {"sound 92"},
         {"object 1: state 1", "tally 24: 1", "panel commands 1"}},
        {"battery panel without a battery", cmd::panel(0), {}, true, false, false, L"Battery required", {},
         {"random 1"}},
        {"a used battery panel", cmd::panel(0), [](LogicLevel& l) { setPanelState(l, 0, 2); }, true, false, false,
         L"Panel already activated", {}, {}},
        {"a used power panel", cmd::panel(1), [](LogicLevel& l) { setPanelState(l, 1, 1); }, true, false, false,
         L"Panel already activated", {}, {}},
        {"a crate named by a panel command is operated as a panel", cmd::panel(2), {}, true, false, true, L"",
         {"sound 92"}, {"tally 20: 1", "panel commands 1"}},
        {"panel outside a panel run is refused", cmd::panel(1), {}, false, false, false, L"", {}, {}},
        {"panel past the objects is refused", cmd::panel(3), {}, true, false, false, L"", {}, {}},

        // 5 and 7: lift switches.
        {"last lift switch at 1 of 3", cmd::liftLastSwitch(0), {}, false, false, false, kLiftRefused, {}, {}},
        {"lift switch at 1 of 3 counts without moving", cmd::liftSwitch(0), {}, false, false, true, L"", {},
         {"lift 0: switches 2/3, stop 0, delay 0, height 0, flags 0x00"}},
        {"last lift switch at 2 of 3 starts the lift", cmd::liftLastSwitch(0),
         [](LogicLevel& l) { l.logic.lifts[0].switchCount = 2; }, false, false, true, L"", {"sound 94"},
         {"lift 0: switches 3/3, stop 0 -> 1 moving, delay 0, height 0, flags 0x80", "started lifts 1"}},
        {"lift switch completing a lift counted before", cmd::liftSwitch(1),
         [](LogicLevel& l) { l.logic.lifts[1].flags = original::kLiftCounted; }, false, false, true, L"",
         {"sound 94"}, {"lift 1: switches 1/1, stop 0 -> 1 moving, delay 0, height 0, flags 0x80"}},
        {"lift switch amounts count in bytes", cmd::liftSwitch(0, 255), {}, false, false, true, L"", {},
         {"lift 0: switches 0/3, stop 0, delay 0, height 0, flags 0x00"}},
        {"lift switch on a moving lift", cmd::liftSwitch(0), [](LogicLevel& l) { l.logic.lifts[0].moving = 1; },
         false, false, false, kLiftRefused, {}, {}},
        {"lift switch while the return delay runs", cmd::liftSwitch(0),
         [](LogicLevel& l) { l.logic.lifts[0].delayCounter = 5; }, false, false, false, kLiftRefused, {}, {}},
        {"lift switch on a complete lift", cmd::liftSwitch(1), [](LogicLevel& l) { l.logic.lifts[1].switchCount = 1; },
         false, false, false, kLiftRefused, {}, {}},
        {"lift switch past the lifts is refused", cmd::liftSwitch(2), {}, false, false, false, L"", {}, {}},
        {"lift switch in a restricted run is refused", cmd::liftLastSwitch(1), {}, false, true, false, L"", {}, {}},

        // 8: extraction, also in a restricted run.
        {"extraction allowed", cmd::extraction(), {}, false, false, true, L"Extraction complete", {"exit"}, {}},
        {"extraction refused", cmd::extraction(), [](LogicLevel& l) { l.exitAllowed = false; }, false, false, false,
         L"Mission objectives incomplete \u2014 press B", {"exit"}, {}},
        {"extraction without an exit hook", cmd::extraction(), [](LogicLevel& l) { l.logic.exitHook = nullptr; },
         false, false, true, L"Extraction complete", {}, {}},
        {"extraction in a restricted run still asks the exit", cmd::extraction(), {}, false, true, true,
         L"Extraction complete", {"exit"}, {}},
        {"extraction keeps an earlier message", cmd::extraction(), [](LogicLevel& l) { l.logic.message = L"Earlier"; },
         false, false, true, L"Earlier", {"exit"}, {}},

        // 255 and the opcodes the logic does not carry out.
        {"a chain of only a skipped command does not count as run", cmd::nothing(), {}, true, false, false, L"", {}, {}},
        {"opcode 10", cmd::unsupported(10), {}, true, false, false, kNotIntegrated, {}, {"unsupported 1"}},
        {"opcode 12", cmd::unsupported(12), {}, true, false, false, kNotIntegrated, {}, {"unsupported 1"}},
        {"opcode 254, also in a restricted run", cmd::unsupported(254), {}, false, true, false, kNotIntegrated, {},
         {"unsupported 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new level for every row keeps counts, flags and logged calls from leaking into the
        // next one.
        LogicLevel level(commandRoom({c.command}));
        if (c.before) c.before(level);
        // Taken after the preparation and before the run, so the comparison below isolates what
        // the command itself did.
        const std::vector<std::string> before = level.state();
        // Starts directly at command 0 of the chain. The checks are EXPECT and not ASSERT, so one
        // failing row still reports all four results and the rows after it still run.
        EXPECT_EQ(level.run(0, c.fromPanel, c.restricted), c.ok);
        EXPECT_EQ(level.logic.message, c.message);
        EXPECT_EQ(level.calls, c.calls);
        // An empty expected list is a real check: it proves that the command left the recorded
        // state alone. A refusal may still have effects, as with the battery panel, where a
        // missing battery shows up as "random 1".
        EXPECT_EQ(fixtures::changedLines(before, level.state()), c.changes);
    }
}

// The command limit is what ends a chain that links back to itself. Reaching it counts as a
// failure, but the commands carried out so far are not undone.
TEST(LevelCommands, ALoopingChainStopsAfter512Commands) {
    // The only command names itself, index 0, as its successor. Action 0 is an empty placeholder,
    // and action 1 starts at that command.
    LogicLevel level(LevelBuilder().size(3, 3).light({}).action({}).action({.firstCommand = 0}).command(
        cmd::linkedTo(cmd::light(0), 0)));
    EXPECT_FALSE(level.trigger(1));
    EXPECT_EQ(level.logic.message, L"Invalid level action");
    // Exactly 512 calls pin the limit from both sides: stopping one command early or late would
    // change the length of the log.
    EXPECT_EQ(level.calls, CallLog(512, "light 1 0"));
    // The failed run leaves the action's use counter at 255, although its commands did reach the
    // hook.
    EXPECT_EQ(level.logic.usesLeft[1], 255);
}

// Looks at how commands in one chain affect each other: where a run may start, what a skipped
// command does to the rest, and what remains after a failure part of the way through.
TEST(LevelCommands, ChainRules) {
    struct Case {
        const char* name;
        std::vector<CommandSpec> chain;
        // Index of the command to start from, not of an action. The two bad starts differ: 255
        // fails silently, while 1 in a chain of one command fails with "Invalid level action".
        std::uint32_t first;
        bool ok;
        std::wstring message;
        // Shows how far the chain got. In the refusal row "light 1 0" is present and "light 1 1"
        // is missing, so the command before the refusal took effect and the one after it never
        // ran.
        CallLog calls;
    } cases[] = {
        {"a skipped command in the middle", {cmd::light(0), cmd::nothing(), cmd::light(1)}, 0, true, L"",
         {"light 1 0", "light 1 1"}},
        {"commands before a refusal keep their effects", {cmd::light(0), cmd::unsupported(12), cmd::light(1)}, 0,
         false, kNotIntegrated, {"light 1 0"}},
        {"a chain may start in the middle", {cmd::light(0), cmd::light(1)}, 1, true, L"", {"light 1 1"}},
        {"start 255 is no chain", {cmd::light(0)}, 255, false, L"", {}},
        {"a start past the commands", {cmd::light(0)}, 1, false, L"Invalid level action", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicLevel level(commandRoom(c.chain));
        EXPECT_EQ(level.run(c.first), c.ok);
        EXPECT_EQ(level.logic.message, c.message);
        EXPECT_EQ(level.calls, c.calls);
    }

    // The room's own chain is empty, so the added command becomes number 0, and no command 7
    // exists for it to lead to.
    LogicLevel broken(commandRoom({}).command(cmd::linkedTo(cmd::light(0), 7)));
    EXPECT_FALSE(broken.run(0));
    EXPECT_EQ(broken.logic.message, L"Invalid level action") << "a next index past the commands";
    // The light command was carried out before the bad link was noticed, so links are checked as
    // the chain reaches them and not in advance.
    EXPECT_EQ(broken.calls, CallLog{"light 1 0"});
}

// Three triggers on one level, with the lift's count carried from each to the next. The last
// switch command works only when exactly one switch is missing, so it fails at 1 of 3 and succeeds
// once the plain switch has raised the count to 2.
TEST(LevelCommands, ALiftNeedingThreeSwitchesAtOne) {
    // Actions 1, 2 and 3: the last switch, a +1 switch, the last switch again.
    LogicLevel level(commandRoom({cmd::liftLastSwitch(0)})
                         .actionChain({}, {cmd::liftSwitch(0)})
                         .actionChain({}, {cmd::liftLastSwitch(0)}));
    // A reference, so the checks below read the live count after each trigger and not the starting
    // values.
    const LiftRecord& lift = level.logic.lifts[0];
    // Two switches are still missing here, and the refused command must not count as one of them.
    EXPECT_FALSE(level.trigger(1));
    EXPECT_EQ(level.logic.message, kLiftRefused);
    EXPECT_EQ(lift.switchCount, 1u);

    // The plain switch has no such condition. It counts from 1 to 2, and as 2 is below 3 the lift
    // neither moves nor makes a sound.
    EXPECT_TRUE(level.trigger(2));
    EXPECT_EQ(lift.switchCount, 2u);
    EXPECT_EQ(lift.moving, 0);
    EXPECT_TRUE(level.calls.empty());

    EXPECT_TRUE(level.trigger(3));
    EXPECT_EQ(lift.switchCount, 3u);
    EXPECT_EQ(lift.moving, 1);
    EXPECT_EQ(lift.targetStop, 1);
    // The log covers all three triggers, so a single entry also shows that the first two played
    // nothing.
    EXPECT_EQ(level.calls, CallLog{"sound 94"});
}

// Reaches the restricted state through an ordinary trigger, where the first test passes it in as
// an argument.
TEST(LevelCommands, ARestrictedWalkOnRunRefusesEveryOpcodeButExtraction) {
    // The player stands on the cell whose action ran: every later run of it is restricted.
    const CommandSpec commands[] = {cmd::light(0),          cmd::doorSwitch(0),    cmd::pickup(0),
                                    cmd::enemyTrigger(0),   cmd::panel(1),         cmd::liftLastSwitch(1),
                                    cmd::doorLastSwitch(0), cmd::liftSwitch(1),    cmd::extraction(),
                                    cmd::textureStep(0),    cmd::nothing(),        cmd::unsupported(12)};
    // Both lift commands aim at lift 1, which needs one switch and has none. An unrestricted last
    // switch would start it, so the empty call log shows the restriction at work.
    for (const CommandSpec& command : commands) {
        SCOPED_TRACE(command.opcode);
        LogicLevel level(commandRoom({command}));
        // Matches the action triggered below, which is what makes this run a repeat for a player
        // who has not left the cell.
        level.logic.walkOnAction = 1;
        const std::vector<std::string> before = level.state();
        const bool extraction = command.opcode == static_cast<std::uint8_t>(original::LevelOpcode::kExtraction);
        // Extraction is the one opcode expected to succeed. The skipped command returns false as
        // well, because a chain that ran nothing does not count as run.
        EXPECT_EQ(level.trigger(1, false, kTriggeredByPlayer), extraction);
        EXPECT_EQ(level.calls, extraction ? CallLog{"exit"} : CallLog{});
        const std::vector<std::string> changes = fixtures::changedLines(before, level.state());
        // The unsupported counter is the only state allowed to change. Reading the first change in
        // the failure text is sound, as the check can fail only when the list is not empty.
        EXPECT_TRUE(changes.empty() || changes == std::vector<std::string>{"unsupported 1"}) << changes.front();
    }
}

}  // namespace
}  // namespace morvath
