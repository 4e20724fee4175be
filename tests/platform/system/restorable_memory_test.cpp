#include "platform/system/restorable_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace morvath::plat {
namespace {

// A restore brings back every saved byte, of pages written and of pages left alone, over many
// rounds; the block is a mapping on this system.
TEST(RestorableMemory, RestoreBringsBackTheSavedBytesEveryRound) {
    constexpr std::size_t kSize = 3 * 4096 + 100;  // not a whole number of pages
    std::vector<std::uint8_t> saved(kSize);
    for (std::size_t i = 0; i < kSize; ++i) saved[i] = static_cast<std::uint8_t>(i * 7 + 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> saved;
    } cases[] = {{"saved bytes", saved}, {"zeros", std::vector<std::uint8_t>(kSize, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestorableMemory memory = c.saved == saved ? RestorableMemory(c.saved) : RestorableMemory(kSize);
        EXPECT_TRUE(memory.mapped());
        ASSERT_EQ(memory.bytes().size(), kSize);
        EXPECT_TRUE(std::equal(memory.bytes().begin(), memory.bytes().end(), c.saved.begin()));
        for (int round = 0; round < 3; ++round) {
            memory.bytes()[0] ^= 0xFF;
            memory.bytes()[4096 * 2 + 5] = static_cast<std::uint8_t>(round);
            memory.bytes()[kSize - 1] = 0xAA;
            memory.restore();
            EXPECT_TRUE(std::equal(memory.bytes().begin(), memory.bytes().end(), c.saved.begin())) << round;
        }
    }
    RestorableMemory empty(std::size_t{0});
    empty.restore();
    EXPECT_TRUE(empty.bytes().empty());
}

}  // namespace
}  // namespace morvath::plat
