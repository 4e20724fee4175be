/*
 * Checks a random number step that keeps its state as words inside the game image. A step adds
 * words 1, 4 and 5 plus one, adds the carry of the first addition, and leaves the result in every
 * word, so later steps start from equal words.
 */
#include "original/runtime/random_state.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "fixtures/scripted_routines.h"

namespace morvath::original {
namespace {

class RandomStateTest : public ::testing::Test {
protected:
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    RandomState state{mem};

    void setAllWords(std::uint32_t v) {
        for (std::uint32_t i = 0; i < RandomState::kWordCount; ++i) state.setWord(i, v);
    }
};

TEST_F(RandomStateTest, SequenceFromTheLevelStartValues) {
    state.reset();
    // The first value is 1 + 0x12345678 + 0x31415926 + 1 = 0x4375AFA0; after that each is three
    // times the last, plus one and the carry.
    const std::array<std::uint32_t, 4> expected = {0x4375AFA0, 0xCA610EE1, 0x5F232CA5, 0x1D6985F0};
    for (std::uint32_t want : expected) {
        EXPECT_EQ(nextRandom(mem), want);
        for (std::uint32_t i = 0; i < RandomState::kWordCount; ++i) {
            EXPECT_EQ(state.word(i), want) << "word " << i;
        }
    }
}

TEST_F(RandomStateTest, ResetWritesOnlyWordsOneFourAndFive) {
    setAllWords(0xDEADBEEF);
    state.reset();
    EXPECT_EQ(state.word(0), 0xDEADBEEFu);
    EXPECT_EQ(state.word(1), 1u);
    EXPECT_EQ(state.word(2), 0xDEADBEEFu);
    EXPECT_EQ(state.word(3), 0xDEADBEEFu);
    EXPECT_EQ(state.word(4), 0x12345678u);
    EXPECT_EQ(state.word(5), 0x31415926u);
    EXPECT_EQ(mem.read32(657840 + 4), 1u);  // the words are the image's own
}

TEST_F(RandomStateTest, StepReadsOnlyWordsOneFourAndFive) {
    // 1, 2, 3 give 6 + 1 = 7. 0xFFFFFFFF + 1 wraps to 0 with a carry, so the third case gives 0 +
    // 0 + 1 + 1 = 2. A carry out of the second addition is dropped.
    struct Case {
        const char* name;
        std::uint32_t w1, w4, w5, expected;
    } cases[] = {
        {"carry out of w1 + w4 is added", 0xCA610EE1, 0xCA610EE1, 0xCA610EE1, 0x5F232CA5},
        {"no carry", 1, 2, 3, 7},
        {"sum wraps to zero with carry", 0xFFFFFFFF, 1, 0, 2},
        {"final addition wraps without carry", 0, 0, 0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) {
        setAllWords(0x55555555);  // w0, w2, w3 must not matter
        state.setWord(1, c.w1);
        state.setWord(4, c.w4);
        state.setWord(5, c.w5);
        EXPECT_EQ(nextRandom(mem), c.expected) << c.name;
    }
}

TEST_F(RandomStateTest, NativeAnswersTheValueThroughAChain) {
    state.reset();
    fixtures::ScriptedRoutines inner;
    const OriginalHook innermost = inner.hook();
    const HookCall call{mem, innermost, 7, 8, 9};
    EXPECT_EQ(nextRandomNative(call), 0x4375AFA0u);
    EXPECT_TRUE(inner.calls().empty());
}

TEST_F(RandomStateTest, ImageTooSmallThrowsOutOfRange) {
    // Word 4 starts at 657840 + 16 = 657856, past the end of this view, although word 1 still
    // fits.
    PlayerControlMemory small{mem.data, 657850};
    EXPECT_THROW(nextRandom(small), std::out_of_range);
}

}  // namespace
}  // namespace morvath::original
