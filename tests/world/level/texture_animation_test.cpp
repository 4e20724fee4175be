/*
 * Checks how texture groups step through a level's table of 16-bit command words. Loading finds a
 * group's sequence, runs its commands up to the first frame and stores that frame at the group's
 * index in frames; ticks then move the groups along. A word with the top bit set is a command,
 * other words are frames to show. The tests build the table with levelWith and either inspect the
 * loaded state or collect group 0's frames with Animation::run.
 */
#include "world/level/texture_animation.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "original/level/level_header.h"
#include "original/runtime/random_state.h"

namespace morvath {
namespace {

using fixtures::LevelBuilder;
using fixtures::LoadedLevel;
using fixtures::TextureCommandSpec;
using fixtures::TextureGroupSpec;
using testing::errorOf;

// The low 15 bits are the command number: 1 loops, 2 and 6 set delays of 1 and 16 ticks, and 11
// stops.
constexpr std::uint16_t kLoop = 0x8001;
constexpr std::uint16_t kDelay1 = 0x8002;
constexpr std::uint16_t kDelay16 = 0x8006;
constexpr std::uint16_t kStop = 0x800B;

// A level whose command table holds `words` under the given keys (one key for all when
// `keys` is empty) and whose groups are `groups`.
LoadedLevel levelWith(const std::vector<std::uint16_t>& words, const std::vector<TextureGroupSpec>& groups,
                      std::vector<std::uint16_t> keys = {}) {
    LevelBuilder level;
    level.size(2, 2);
    // One shared key makes the whole list a single sequence. Keys passed in must be at least as
    // many as the words, as both are read in step.
    if (keys.empty()) keys.assign(words.size(), 0);
    for (std::size_t i = 0; i < words.size(); ++i) level.textureCommand({keys[i], words[i]});
    for (const auto& g : groups) level.textureGroup(g);
    return level.load();
}

struct Animation {
    LoadedLevel level;
    std::vector<TextureAnimationGroup> groups;
    std::vector<std::uint32_t> frames;

    // The load already sets a first frame, so the first entry that run returns is the frame after
    // one further tick.
    explicit Animation(LoadedLevel loaded) : level(std::move(loaded)) { loadTextureAnimations(groups, level.mem(), frames); }
    // Group 0's frame after each of `ticks` ticks.
    std::vector<std::uint32_t> run(int ticks) {
        std::vector<std::uint32_t> shown;
        for (int t = 0; t < ticks; ++t) {
            tickTextureAnimations(groups, level.mem(), frames);
            shown.push_back(frames[0]);
        }
        return shown;
    }
};

std::vector<std::uint32_t> repeated(std::initializer_list<std::pair<std::uint32_t, int>> runs) {
    std::vector<std::uint32_t> out;
    for (const auto& [frame, count] : runs) out.insert(out.end(), count, frame);
    return out;
}

TEST(TextureAnimation, DelayFramesAndLoop) {
    Animation a(levelWith({kDelay16, 5, 6, kLoop}, {{.sequence = 0}}));
    EXPECT_EQ(a.frames[0], 5u) << "the first frame is set at load";
    // 5 through tick 15 (16 ticks with the load), 6 for 16 ticks, then 5 again: the loop returns
    // to the delay command.
    EXPECT_EQ(a.run(48), repeated({{5, 15}, {6, 16}, {5, 16}, {6, 1}}));
}

TEST(TextureAnimation, StopsAndSequenceEnds) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> words;
        std::vector<std::uint32_t> shown;
    } cases[] = {
        {"stop keeps the last frame", {1, kDelay1, kStop, 9}, {1, 1, 1}},
        {"the end of the sequence stops it", {1, 2}, {2, 2, 2}},
        {"delays of one tick", {kDelay1, 1, 2, 3, kLoop}, {2, 3, 1}},
        {"delay 4", {0x8005, 7, 8}, {7, 7, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Animation a(levelWith(c.words, {{.sequence = 0}}));
        // Without a delay command, {1, 2} shows 1 at load and 2 from the first tick on. With
        // 0x8005 the load shows 7 and the fourth tick brings 8.
        EXPECT_EQ(a.run(static_cast<int>(c.shown.size())), c.shown);
    }
}

TEST(TextureAnimation, GroupsWaitForTheirLimitAndSequenceNone) {
    Animation a(levelWith({kDelay1, 1, 2, kLoop}, {{.sequence = 0, .state = 0, .limit = 2}, {.sequence = 0xFFFF}}));
    EXPECT_EQ(a.groups[1].stopped, 1);
    EXPECT_EQ(a.run(5), repeated({{1, 5}})) << "state below its limit: the first frame stays";
    EXPECT_EQ(a.frames[1], 0u);
    // Reaching the limit is enough, since 2 is not below 2; the group goes on from the held frame
    // 1.
    a.groups[0].state = 2;
    EXPECT_EQ(a.run(3), (std::vector<std::uint32_t>{2, 1, 2}));
    EXPECT_EQ(a.frames[1], 0u) << "a group without a sequence shows frame word 0 forever";
}

TEST(TextureAnimation, RunsOfEqualKeysFormSequences) {
    // Keys 3, 3, 7, 3: three sequences, starting at entries 0, 2 and 3.
    Animation a(levelWith({10, 11, 20, 30}, {{.sequence = 0}, {.sequence = 1}, {.sequence = 2}}, {3, 3, 7, 3}));
    // Sequences are numbered by run, not by key, so the second run of key 3 is sequence 2.
    EXPECT_EQ(a.frames, (std::vector<std::uint32_t>{10, 20, 30}));
    const std::uint32_t table = original::LevelHeaderView(a.level.mem()).textureCommandTable();
    // An entry takes 4 bytes and end is one past the last entry: entry 3 spans 12 to 16, entries 0
    // and 1 span 0 to 8.
    EXPECT_EQ(a.groups[2].start, static_cast<std::int32_t>(table + 12));
    EXPECT_EQ(a.groups[2].end, static_cast<std::int32_t>(table + 16)) << "the last sequence ends with the table";
    EXPECT_EQ(a.groups[0].end, static_cast<std::int32_t>(table + 8));

    LoadedLevel fourth = levelWith({10, 11, 20, 30}, {{.sequence = 3}}, {3, 3, 7, 3});
    // Both vectors start with two elements, so the last check shows that the failed load empties
    // them. Valid sequences here are 0 to 2.
    std::vector<TextureAnimationGroup> groups(2);
    std::vector<std::uint32_t> frames(2);
    EXPECT_EQ(errorOf([&] { loadTextureAnimations(groups, fourth.mem(), frames); }),
              "Invalid original texture animation group");
    EXPECT_TRUE(groups.empty() && frames.empty());
}

TEST(TextureAnimation, BadSequences) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> words;
        const char* error;
    } cases[] = {
        {"loop only", {kLoop}, "Cyclic original texture animation commands"},
        {"delays and a loop without a frame", {kDelay1, 0x8003, kLoop}, "Cyclic original texture animation commands"},
        {"command 12", {0x800C}, "Unknown original texture animation command"},
        {"command 0", {0x8000}, "Unknown original texture animation command"},
        {"command 0x7FFF", {0xFFFF}, "Unknown original texture animation command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedLevel level = levelWith(c.words, {{.sequence = 0}});
        std::vector<TextureAnimationGroup> groups;
        std::vector<std::uint32_t> frames;
        // Loading has to reach a first frame, so it must notice a loop that leads back without
        // passing one instead of circling for good.
        EXPECT_EQ(errorOf([&] { loadTextureAnimations(groups, level.mem(), frames); }), c.error);
    }
}

TEST(TextureAnimation, RandomDelaysDrawFromTheConsoleGenerator) {
    for (std::uint16_t command = 7; command <= 10; ++command) {
        SCOPED_TRACE(command);
        LoadedLevel level = levelWith({static_cast<std::uint16_t>(0x8000 | command), 4}, {{.sequence = 0}});
        original::MappedGameData twin;
        // The state is copied before the load, because the load draws from the level's generator;
        // the twin then predicts that draw.
        for (std::uint32_t w = 0; w < original::RandomState::kWordCount; ++w) {
            original::RandomState(twin.view()).setWord(w, original::RandomState(level.mem()).word(w));
        }
        // Commands 7 to 10 give the masks 3, 7, 15 and 31. Adding 1 makes the ranges 1 to 4 up to
        // 1 to 32 ticks and rules out a delay of 0.
        const std::uint32_t mask = (1u << (command - 5)) - 1;
        const auto expected = static_cast<std::int32_t>((original::nextRandom(twin.view()) & mask) + 1);
        std::vector<TextureAnimationGroup> groups;
        std::vector<std::uint32_t> frames;
        loadTextureAnimations(groups, level.mem(), frames);
        EXPECT_EQ(groups[0].delay, expected);
        EXPECT_EQ(groups[0].delayCounter, expected);
        EXPECT_EQ(original::RandomState(level.mem()).word(0), original::RandomState(twin.view()).word(0));
    }
}

}  // namespace
}  // namespace morvath
