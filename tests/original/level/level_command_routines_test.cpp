/*
 * Runs the door switch and panel routines against a mapped image and checks three things after
 * each call: the result, the words changed in the image, and the requests sent through the hook.
 * CommandImage sets up the tables and message words, and its scripted routines record the requests
 * instead of carrying them out. The two table tests start from a fresh image per row, while the
 * sequence tests call a routine repeatedly on one image to show how stored state turns a later
 * call into a refusal. The last two tests cover a hook with no function and table addresses too
 * close to the end of the image.
 */
#include "original/level/level_command_routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fixtures/scripted_routines.h"
#include "original/image/image_layout.h"
#include "original/level/door_switch_record.h"
#include "original/level/object_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using Call = fixtures::ScriptedRoutines::Call;
using W = LevelCommandWords;

// The message argument words hold recognisable values, so a test sees which one was passed.
constexpr std::uint32_t kUnlockedWord = 0xA1;
// It differs from the unlocked word so that a door that merely counted cannot pass for one that
// unlocked.
constexpr std::uint32_t kCountedWord = 0xA2;
constexpr std::uint32_t kNoBatteryWord = 0xA3;

// An image holding the door switch and object tables where the level logic puts them.
struct CommandImage {
    // Declaration order matters here: mem is a view of image and chain is made from routines, so
    // each source must be constructed before the member that uses it.
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines routines;
    OriginalHook chain = routines.hook();

    // The routines find their tables through these address words in the image, so the words must
    // be set before a call. RecordsOutsideTheImageThrow overwrites the same two words to move the
    // tables.
    CommandImage() {
        mem.write32(layout::kDoorSwitchTableAddress, layout::kDoorSwitchTable);
        mem.write32(layout::kObjectTableAddress, layout::kObjectTable);
        mem.write32(W::kUnlockedMessage, kUnlockedWord);
        mem.write32(W::kSwitchCountedMessage, kCountedWord);
        mem.write32(W::kNoBatteryMessage, kNoBatteryWord);
    }
    DoorSwitchRecordView door(std::uint32_t n) const { return DoorSwitchRecordView::ofDoor(mem, n); }
    // Uses the fixed table address and not the address word in the image, so it names the record
    // the routines use only while that word keeps the value set in the constructor.
    ObjectRecordView object(std::uint32_t n) const {
        return ObjectRecordView(mem, objectRecordAddress(layout::kObjectTable, n));
    }
    std::uint16_t unlockedDoors() const { return mem.read16(layout::kUnlockedDoorCount); }
    // The tallies are 16-bit words indexed by object type, hence the factor of 2.
    std::uint16_t tally(std::uint8_t type) const { return mem.read16(layout::kTallies + 2 * type); }
    CarriedLoot loot() const { return CarriedLoot(mem); }
};

Call message(std::uint32_t word) { return {kRoutineConsoleMessage, word, 0, 0}; }
// A recorded call is the routine id followed by its three arguments. They are compared as a whole,
// so a change in any argument fails the panel rows that expect the sound.
const Call kPanelSoundCall{kRoutinePlaySound, kPanelSound, 0xFFFFFFFF, 0x3FFF};

// A result of 0 means refused, and a refused row expects no calls, no change of count or flags and
// no addition to the unlocked total. The count is held at the requirement before it is cut to a
// byte: 1 + 255 is 256, which would be stored as 0, but held at 3 it completes the door. The
// last-switch variant refuses at 0 of 3 and accepts at 2 of 3, even with amount 0, where the door
// stays locked.
TEST(LevelCommandRoutines, DoorSwitches) {
    struct Case {
        const char* name;
        std::uint8_t flags, need, count, amount;
        bool last = false, nonCampaign = false;
        PlayerControlResult result;
        std::uint8_t countAfter, flagsAfter;
        std::uint16_t unlockedAfter;
        std::vector<Call> calls;
    } cases[] = {
        {"the first of two switches counts without unlocking", 0, 2, 0, 1, false, false, kCommandTookEffect, 1, 0, 0,
         {message(kCountedWord)}},
        {"the second of two unlocks and counts the door", 0, 2, 1, 1, false, false, kCommandTookEffect, 2,
         kDoorUnlocked, 1, {message(kUnlockedWord)}},
        {"a third is refused", kDoorUnlocked, 2, 2, 1, false, false, 0, 2, kDoorUnlocked, 0, {}},
        {"a last switch at 0 of 3 is refused", 0, 3, 0, 1, true, false, 0, 0, 0, 0, {}},
        {"a last switch at 2 of 3 completes the door", 0, 3, 2, 1, true, false, kCommandTookEffect, 3, kDoorUnlocked,
         1, {message(kUnlockedWord)}},
        {"a last switch of amount 0 counts nothing", 0, 3, 2, 0, true, false, kCommandTookEffect, 2, 0, 0,
         {message(kCountedWord)}},
        {"bit 3 refuses every switch", 0x08, 2, 0, 1, false, false, 0, 0, 0x08, 0, {}},
        {"bit 4 refuses every switch", 0x10, 2, 1, 1, false, false, 0, 1, 0x10, 0, {}},
        {"a door that starts open adds nothing to the unlocked count", kDoorStartsOpen | kDoorUnlocked, 1, 0, 1, false,
         false, kCommandTookEffect, 1, kDoorStartsOpen | kDoorUnlocked, 0, {message(kUnlockedWord)}},
        {"the non-campaign mode completes a door without a message", 0, 1, 0, 1, false, true, kCommandTookEffect, 1,
         kDoorUnlocked, 1, {}},
        {"a count carried past the requirement is held at it and unlocks the door", 0, 2, 1, 3, false, false,
         kCommandTookEffect, 2, kDoorUnlocked, 1, {message(kUnlockedWord)}},
        {"a sum past 255 is held at the requirement before the byte cut and unlocks the door", 0, 3, 1, 255, false,
         false, kCommandTookEffect, 3, kDoorUnlocked, 1, {message(kUnlockedWord)}},
        {"a door needing no switches refuses", 0, 0, 0, 1, false, false, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandImage image;
        // Door 3 is used so that an error in the record index shows up; door 2, its neighbour, is
        // checked below for a stray count.
        const DoorSwitchRecordView door = image.door(3);
        door.setFlags(c.flags);
        door.setSwitchesRequired(c.need);
        door.setSwitchCount(c.count);
        image.mem.write8(layout::kNonCampaignModeFlag, c.nonCampaign);
        // Both routines take the same arguments, so one table serves both and the row's last flag
        // picks which one runs.
        const auto routine = c.last ? advanceDoorSwitchLast : advanceDoorSwitch;
        EXPECT_EQ(routine(image.mem, c.amount, 3, image.chain), c.result);
        EXPECT_EQ(door.switchCount(), c.countAfter);
        EXPECT_EQ(door.flags(), c.flagsAfter);
        EXPECT_EQ(image.unlockedDoors(), c.unlockedAfter);
        // The recorded list is compared in full, so an extra request fails the row just as a
        // missing one does.
        EXPECT_EQ(image.routines.calls(), c.calls);
        EXPECT_EQ(image.door(2).switchCount(), 0) << "only the named door changes";
    }
}

// All three calls share one image, so the switch count and flags carry over between them. The
// count goes 0, 1, 2, the door unlocks at 2, and the third call returns 0 without raising the
// unlocked total again.
TEST(LevelCommandRoutines, ADoorNeedingTwoSwitchesUnlocksOnTheSecondAndRefusesTheThird) {
    CommandImage image;
    image.door(0).setSwitchesRequired(2);
    EXPECT_EQ(advanceDoorSwitch(image.mem, 1, 0, image.chain), kCommandTookEffect);
    EXPECT_FALSE(image.door(0).unlocked());
    EXPECT_EQ(advanceDoorSwitch(image.mem, 1, 0, image.chain), kCommandTookEffect);
    EXPECT_TRUE(image.door(0).unlocked());
    EXPECT_EQ(image.unlockedDoors(), 1);
    EXPECT_EQ(advanceDoorSwitch(image.mem, 1, 0, image.chain), 0u);
    EXPECT_EQ(image.unlockedDoors(), 1);
}

// A successful panel leaves a nonzero state word: 1 when the mode byte is 1, and 2 in the rows
// with mode 0. That word is what makes a second use fail. Panels that take a battery refuse at
// zero batteries with a message, and an odd random draw adds the sound cue: w5 = 0 draws 1 and
// plays it, w5 = 1 draws 2 and does not. In the non-campaign mode a battery panel leaves the
// batteries alone and depends on the ready and started bytes instead.
TEST(LevelCommandRoutines, Panels) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint16_t batteries = 0;
        std::int16_t state = 0;
        std::uint8_t mode = 0;
        bool nonCampaign = false, eventReady = false, eventStarted = false;
        std::uint32_t random5 = 0;  // RandomState w5 with the others 0: the next draw is w5 + 1
        PlayerControlResult result = 0;
        std::uint16_t batteriesAfter = 0, tallyAfter = 0;
        std::int16_t stateAfter = 0;
        std::vector<Call> calls;
    } cases[] = {
        {"a battery panel takes a battery", object_type::kBatteryPanel, 2, 0, 0, false, false, false, 0,
         kCommandTookEffect, 1, 1, 2, {kPanelSoundCall}},
        {"mode byte 1 sets the state word to 1", object_type::kBatteryPanelB, 2, 0, 1, false, false, false, 0,
         kCommandTookEffect, 1, 1, 1, {kPanelSoundCall}},
        {"a used panel refuses and keeps the battery", object_type::kBatteryPanel, 1, 2, 0, false, false, false, 0, 0,
         1, 0, 2, {}},
        {"no battery: the message, and the cue on an odd draw", object_type::kBatteryPanel, 0, 0, 0, false, false,
         false, 0, 0, 0, 0, 0, {message(kNoBatteryWord), {kRoutineSoundCue, kNoBatteryCue, 0, 0}}},
        {"no battery: only the message on an even draw", object_type::kBatteryPanelB, 0, 0, 0, false, false, false, 1,
         0, 0, 0, 0, {message(kNoBatteryWord)}},
        {"the non-campaign mode starts the timed event instead of taking a battery", object_type::kBatteryPanel, 3, 0,
         0, true, true, false, 0, kCommandTookEffect, 3, 1, 2,
         {{kRoutineStartTimedEvent, 1, W::kTimedEventTicks, 0}, kPanelSoundCall}},
        {"the timed event starts once", object_type::kBatteryPanel, 3, 0, 0, true, true, true, 0, 0, 3, 0, 0, {}},
        {"the timed event needs its ready byte", object_type::kBatteryPanelB, 3, 0, 0, true, false, false, 0, 0, 3, 0,
         0, {}},
        {"a power panel needs no battery", object_type::kPowerPanel, 0, 0, 0, false, false, false, 0,
         kCommandTookEffect, 0, 1, 2, {kPanelSoundCall}},
        {"a floor panel takes none of the batteries", object_type::kFloorPanel, 4, 0, 0, false, false, false, 0,
         kCommandTookEffect, 4, 1, 2, {kPanelSoundCall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandImage image;
        const ObjectRecordView panel = image.object(5);
        panel.setType(c.type);
        // The state word of a panel is the record's hit points field, so the starting state goes
        // in here and the result is read back from the same place.
        panel.setHitPoints(c.state);
        image.loot().setBatteries(c.batteries);
        image.mem.write8(layout::kNonCampaignModeFlag, c.nonCampaign);
        image.mem.write8(W::kTimedEventReady, c.eventReady);
        image.mem.write8(W::kTimedEventStarted, c.eventStarted);
        RandomState(image.mem).setWord(5, c.random5);

        EXPECT_EQ(operatePanel(image.mem, 5, c.mode, image.chain), c.result);
        EXPECT_EQ(image.loot().batteries(), c.batteriesAfter);
        EXPECT_EQ(image.tally(c.type), c.tallyAfter);
        EXPECT_EQ(panel.hitPoints(), c.stateAfter);
        EXPECT_EQ(image.routines.calls(), c.calls);
        // A draw is expected only once the other grounds for refusing or succeeding are ruled out:
        // campaign mode, an unused panel, a type that takes a battery, and none carried. Word 0 of
        // the random state starts at zero in a fresh image, so a nonzero value there shows that a
        // draw took place.
        const bool drew = c.batteries == 0 && !c.nonCampaign && c.state == 0 && object_type::takesBattery(c.type);
        EXPECT_EQ(RandomState(image.mem).word(0) != 0, drew) << "only a panel without a battery draws";
        // Starting the event must also set its started byte, which blocks a second start, and load
        // the timer with the same tick count that was passed in the request.
        if (c.nonCampaign && c.result == kCommandTookEffect) {
            EXPECT_EQ(image.mem.read8(W::kTimedEventStarted), 1);
            EXPECT_EQ(image.mem.read32(W::kTimedEventTimer), W::kTimedEventTicks);
        }
    }
}

// With two batteries the second call cannot fail for lack of one, so its refusal comes from the
// state word set by the first. One battery and a tally of 1 confirm that the refused call cost
// nothing.
TEST(LevelCommandRoutines, ABatteryPanelWithTwoBatteriesWorksOnce) {
    CommandImage image;
    image.object(0).setType(object_type::kBatteryPanel);
    image.loot().setBatteries(2);
    EXPECT_EQ(operatePanel(image.mem, 0, 0, image.chain), kCommandTookEffect);
    EXPECT_EQ(operatePanel(image.mem, 0, 0, image.chain), 0u);
    EXPECT_EQ(image.loot().batteries(), 1);
    EXPECT_EQ(image.tally(object_type::kBatteryPanel), 1);
}

// Both set-ups are chosen so that the routine reaches a request: the first of two switches sends
// the counted message, and a power panel needs no battery before it plays its sound. Calling an
// empty std::function throws bad_function_call.
TEST(LevelCommandRoutines, AnEmptyChainThrowsAtTheFirstRequest) {
    CommandImage image;
    image.door(0).setSwitchesRequired(2);
    image.object(0).setType(object_type::kPowerPanel);
    EXPECT_THROW(advanceDoorSwitch(image.mem, 1, 0, OriginalHook{}), std::bad_function_call);
    EXPECT_THROW(operatePanel(image.mem, 0, 0, OriginalHook{}), std::bad_function_call);
}

TEST(LevelCommandRoutines, RecordsOutsideTheImageThrow) {
    CommandImage image;
    // Eight bytes before the end, the table start is still inside the image but a record is not
    // wholly so. The routines are expected to fail through the bounds check of the view instead of
    // testing the address themselves.
    image.mem.write32(layout::kDoorSwitchTableAddress, kMappedImageSize - 8);
    image.mem.write32(layout::kObjectTableAddress, kMappedImageSize - 8);
    EXPECT_THROW(advanceDoorSwitch(image.mem, 1, 0, image.chain), std::out_of_range);
    EXPECT_THROW(operatePanel(image.mem, 0, 0, image.chain), std::out_of_range);
}

}  // namespace
}  // namespace morvath::original
