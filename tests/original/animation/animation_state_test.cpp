/*
 * Checks the animation stepper: a call counts a timer down and, when it reaches zero, reads
 * program words until one shows a frame or halts the program. Each test writes a small program
 * into a mapped image, points an animation state at it, steps it and reads the state back. The
 * program counter rests on the word read last, so the first word is expected at kProgram + 4 and a
 * fresh state sits at kProgram + 2. Rows of a table share one image, so each row restarts the
 * program and resets what it checks.
 */
#include "original/animation/animation_state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/animation_program.h"

namespace morvath::original {
namespace {

using fixtures::commandWord;
using fixtures::frameWord;
using fixtures::startAnimationOn;
using fixtures::writeAnimationProgram;

// The three areas must not overlap. The longest program here, 256 words from 0x200104, ends at
// 0x200304, well short of the frame table.
constexpr std::uint32_t kState = 0x200000;
constexpr std::uint32_t kProgram = 0x200100;
constexpr std::uint32_t kFrames = 0x201000;

class AnimationTest : public ::testing::Test {
protected:
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    // Members initialise in declaration order and each of these is built from the one before, so
    // the order image, mem, anim has to stay.
    AnimationStateView anim{mem, kState};

    void start(std::uint16_t duration, std::initializer_list<std::uint16_t> words) {
        writeAnimationProgram(mem, kProgram, duration, words);
        startAnimationOn(anim, kProgram, kFrames);
    }
    // The frame index shown, from the frame record (frame table + 12 × index).
    std::int32_t shownFrame() const {
        // Meaningful once a frame has been shown: a frame record of 0 would come out as -175104.
        return static_cast<std::int32_t>(anim.frameRecord() - kFrames) / 12;
    }
};

TEST_F(AnimationTest, TimerAdvancesOnTheCallThatBringsItToZero) {
    struct Case {
        const char* name;
        std::uint16_t timer;
        int advancesOnCall;
    } cases[] = {
        {"timer 1 advances at once", 1, 1},
        {"timer 2 advances on the second call", 2, 2},
        {"timer 3 advances on the third call", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(5, {frameWord(4), frameWord(6)});
        // Replaces the timer that start left, so the row alone decides how many calls pass before
        // the program runs. With timer 3, calls 1 and 2 leave the counter at kProgram + 2 and call
        // 3 reads frame 4.
        anim.setTimer(c.timer);
        for (int call = 1; call <= c.advancesOnCall; ++call) {
            stepAnimation(mem, kState);
            if (call < c.advancesOnCall) {
                EXPECT_EQ(anim.programCounter(), kProgram + 2) << "call " << call;
                EXPECT_EQ(anim.frameRecord(), 0u);
            }
        }
        EXPECT_EQ(anim.programCounter(), kProgram + 4);
        EXPECT_EQ(shownFrame(), 4);
        EXPECT_EQ(anim.frameWord(), 4);
        EXPECT_EQ(anim.timer(), 5) << "reloaded with the frame duration";
    }
}

TEST_F(AnimationTest, LoopWithArgumentTwoShowsItsBodyThreeTimesThenHolds) {
    // Duration 1 makes each step read the program. Argument 2 means two jumps back after the first
    // pass, giving 1 2 1 2 1 2; the seventh step finds the loop used up and halts on it, so frame
    // 9 is never reached.
    start(1, {frameWord(1), frameWord(2), commandWord(AnimationCommand::Loop, 2), frameWord(9)});
    std::vector<std::int32_t> shown;
    for (int i = 0; i < 9; ++i) {
        stepAnimation(mem, kState);
        shown.push_back(shownFrame());
    }
    EXPECT_EQ(shown, (std::vector<std::int32_t>{1, 2, 1, 2, 1, 2, 2, 2, 2}));
    EXPECT_TRUE(anim.hasFlag(kAnimationStopped));
    EXPECT_EQ(anim.loopCounter(), 0);
}

TEST_F(AnimationTest, LoopWithArgumentZeroRepeatsAFrameForEver) {
    start(1, {frameWord(3), commandWord(AnimationCommand::Loop, 0)});
    for (int i = 0; i < 50; ++i) stepAnimation(mem, kState);
    EXPECT_EQ(shownFrame(), 3);
    EXPECT_FALSE(anim.hasFlag(kAnimationStopped));
}

// Each row: one command before frame 7; the flags, event argument and where the program stops.
TEST_F(AnimationTest, CommandsSetTheirFlagsAndStopWhereTheySay) {
    struct Case {
        const char* name;
        // Bit 15 marks a command, the next seven bits hold its number and the low byte its
        // argument: 0x8755 is command 7 with argument 0x55.
        std::uint16_t word;
        std::uint8_t flagsBefore;
        std::uint8_t flagsAfter;
        bool showsFrame;  // false: stopped on the command word
        std::uint16_t eventArgument;
    } cases[] = {
        {"event stores its argument and raises 0x10", commandWord(AnimationCommand::Event, 0x2A), 0, kAnimationEvent, true, 0x2A},
        {"set flag 0x01", commandWord(AnimationCommand::SetFlag), 0, kAnimationFlagSet, true, 0},
        {"clear flag 0x01", commandWord(AnimationCommand::ClearFlag), kAnimationFlagSet | kAnimationMarker, kAnimationMarker, true, 0},
        {"mark sets 0x08", commandWord(AnimationCommand::Mark), 0, kAnimationMarker, true, 0},
        {"stop sets 0x02", commandWord(AnimationCommand::Stop), 0, kAnimationStopped, false, 0},
        {"second stop sets 0x04", commandWord(AnimationCommand::StopOther), 0, kAnimationStoppedOther, false, 0},
        {"command 0 does nothing", 0x8000, 0, 0, true, 0},
        {"command 5 does nothing", 0x8500, 0, 0, true, 0},
        {"command 7 does nothing", 0x8755, 0, 0, true, 0},
        {"command 10 does nothing", 0x8A00, 0, 0, true, 0},
        {"command 127 does nothing", 0xFFFF, 0, 0, true, 0},
        {"a stale event flag is cleared", 0x8000, kAnimationEvent, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(2, {c.word, frameWord(7)});
        anim.setFlags(c.flagsBefore);
        // The first row leaves 0x2A here, which would fail the later rows that expect 0.
        anim.setEventArgument(0);
        stepAnimation(mem, kState);
        EXPECT_EQ(anim.flags(), c.flagsAfter);
        EXPECT_EQ(anim.eventArgument(), c.eventArgument);
        if (c.showsFrame) {
            EXPECT_EQ(anim.programCounter(), kProgram + 6);
            EXPECT_EQ(shownFrame(), 7);
        } else {
            EXPECT_EQ(anim.programCounter(), kProgram + 4) << "stays on the stopping command";
            EXPECT_EQ(anim.frameRecord(), 0u) << "the frame stays";
        }
    }
}

TEST_F(AnimationTest, EventFlagLastsUntilTheProgramRunsAgain) {
    // The first step runs the event and shows frame 1 with timer 3. The next two steps only count
    // down to 1, so the flag survives them; the fourth reaches zero, and running the program
    // clears it.
    start(3, {commandWord(AnimationCommand::Event, 11), frameWord(1), frameWord(2)});
    stepAnimation(mem, kState);
    for (int tick = 0; tick < 2; ++tick) {
        stepAnimation(mem, kState);
        EXPECT_TRUE(anim.hasFlag(kAnimationEvent)) << "tick " << tick;
    }
    stepAnimation(mem, kState);  // the third tick advances to frame 2
    EXPECT_FALSE(anim.hasFlag(kAnimationEvent));
    EXPECT_EQ(shownFrame(), 2);
}

TEST_F(AnimationTest, FrameWordIsASignedIndexIntoTheFrameTable) {
    // The largest frame word, since a set bit 15 would make it a command. Its record lies at
    // 0x201000 + 0x5FFF4 = 0x260FF4.
    start(1, {0x7FFF});
    stepAnimation(mem, kState);
    EXPECT_EQ(anim.frameRecord(), kFrames + 12u * 0x7FFF);
    EXPECT_EQ(anim.frameWord(), 0x7FFF);
}

TEST_F(AnimationTest, EndlessProgramWithoutAFrameThrowsNamingTheProgram) {
    struct Case {
        const char* name;
        // The arrays behind these lists live as long as cases because the rows are
        // brace-initialised in place; rows built elsewhere and copied in would dangle.
        std::initializer_list<std::uint16_t> words;
    } cases[] = {
        {"loop 0 alone", {commandWord(AnimationCommand::Loop, 0)}},
        {"loop 0 over commands", {commandWord(AnimationCommand::SetFlag), commandWord(AnimationCommand::Event, 1),
                                  commandWord(AnimationCommand::Loop, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(1, c.words);
        try {
            stepAnimation(mem, kState);
            FAIL() << "expected std::runtime_error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Animation program at image offset 0x200100 loops without a frame word "
                      "(animation state 0x200000)");
        }
    }
}

TEST_F(AnimationTest, LongestLegitimateCommandLoopStillEnds) {
    // A body of 255 commands looped 255 more times: far inside the guard.
    writeAnimationProgram(mem, kProgram, 1, {});
    // Written by hand from the first word on, so that p ends on the loop command. One step then
    // reads 256 passes of 256 words, 65536 in all, without meeting a frame, and must still halt
    // instead of throwing.
    std::uint32_t p = kProgram + 4;
    for (int i = 0; i < 255; ++i, p += 2) mem.write16(p, commandWord(AnimationCommand::Mark));
    mem.write16(p, commandWord(AnimationCommand::Loop, 255));
    startAnimationOn(anim, kProgram, kFrames);
    stepAnimation(mem, kState);
    EXPECT_TRUE(anim.hasFlag(kAnimationStopped));
    EXPECT_EQ(anim.programCounter(), p);
}

TEST_F(AnimationTest, StateOutsideTheImageThrowsOutOfRange) {
    // The address itself lies inside the image, ten bytes before its end; it is the rest of the
    // record that runs past it.
    EXPECT_THROW(stepAnimation(mem, kMappedImageSize - 10), std::out_of_range);
}

}  // namespace
}  // namespace morvath::original
