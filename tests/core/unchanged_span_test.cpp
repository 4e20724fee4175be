#include "core/unchanged_span.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvath {
namespace {

// What skipUnchanged must answer, one byte at a time.
std::size_t expectedSkip(const std::vector<std::uint8_t>& state, const std::vector<std::uint8_t>& baseline,
                         std::size_t from) {
    for (std::size_t i = from; i < state.size(); ++i) {
        if (state[i] != baseline[i]) return from + (i - from) / kUnchangedGroup * kUnchangedGroup;
    }
    return state.size();
}

// Every single changed byte of a state that ends in a short group, scanned from group starts and
// from places in between: the group holding the change is found, whatever its place in its
// vector or group, and no change before `from` is looked at.
TEST(UnchangedSpan, FindsTheGroupOfEveryChangedByte) {
    constexpr std::size_t kSize = 4 * kUnchangedGroup + 77;
    const std::vector<std::uint8_t> baseline = [] {
        std::vector<std::uint8_t> bytes(kSize);
        for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        return bytes;
    }();
    for (std::size_t changed = 0; changed < kSize; ++changed) {
        std::vector<std::uint8_t> state = baseline;
        state[changed] ^= static_cast<std::uint8_t>(1u << (changed % 8));
        for (const std::size_t from : {std::size_t{0}, std::size_t{1}, kUnchangedGroup, kUnchangedGroup + 31, changed,
                                       kSize - 1}) {
            ASSERT_EQ(skipUnchanged(state.data(), baseline.data(), from, kSize), expectedSkip(state, baseline, from))
                << "change at " << changed << ", from " << from;
        }
    }
}

TEST(UnchangedSpan, EqualOrEmptyStatesHaveNoChangedGroup) {
    const std::vector<std::uint8_t> bytes(3 * kUnchangedGroup, 0xA5);
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kUnchangedGroup - 1, kUnchangedGroup, bytes.size()}) {
        EXPECT_EQ(skipUnchanged(bytes.data(), bytes.data(), 0, size), size) << size;
    }
    EXPECT_EQ(skipUnchanged(bytes.data(), bytes.data(), 5000, 10), 10u) << "a start past the end ends at the end";
    // Many changes: the first group wins.
    std::vector<std::uint8_t> state(bytes.size(), 0x5A);
    EXPECT_EQ(skipUnchanged(state.data(), bytes.data(), 3, bytes.size()), 3u);
}

// A change in the first, a middle or the short last group, or in every group: the copy ends equal
// to the source.
TEST(UnchangedSpan, CopyChangedWritesOnlyTheGroupsThatDiffer) {
    constexpr std::size_t kSize = 3 * kUnchangedGroup + 10;
    std::vector<std::uint8_t> source(kSize);
    for (std::size_t i = 0; i < kSize; ++i) source[i] = static_cast<std::uint8_t>(i * 7);
    for (const std::size_t changed : {std::size_t{0}, kUnchangedGroup + 5, kSize - 1}) {
        std::vector<std::uint8_t> copy = source;
        copy[changed] ^= 0xFF;
        copyChanged(copy.data(), source.data(), kSize);
        EXPECT_EQ(copy, source) << changed;
    }
    std::vector<std::uint8_t> whole(kSize, 0);
    copyChanged(whole.data(), source.data(), kSize);
    EXPECT_EQ(whole, source) << "every group differs";
    copyChanged(whole.data(), source.data(), 0);
    EXPECT_EQ(whole, source) << "nothing to copy";
}

}  // namespace
}  // namespace morvath
