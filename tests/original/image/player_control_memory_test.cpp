/*
 * Checks the bounds rules and byte order of the mapped image through the view that MappedGameData
 * hands out. The fixture owns a zero-filled image and a view on it; the tests write through the
 * view, then look at the raw last bytes to see what a failed access left behind. An access that
 * crosses the end is expected to throw, but the bytes that came before the crossing stay stored,
 * so partial writes are pinned as well as the exception. Offsets near the top of the 32-bit range
 * must throw instead of wrapping round to the start.
 */
#include "original/image/player_control_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>

namespace morvath::original {
namespace {

constexpr std::uint32_t kEnd = kMappedImageSize;

class MappedImageTest : public ::testing::Test {
protected:
    MappedGameData image;
    PlayerControlMemory mem = image.view();

    // Compares the exact message as well as the type, so an out_of_range raised by an ordinary
    // container check does not satisfy the test.
    void expectOutside(auto&& access) {
        try {
            access();
            FAIL() << "expected std::out_of_range";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Mapped game data address outside buffer");
        }
    }
    // Reads through mem.data instead of the checked accessors, so the result does not depend on
    // the functions under test. It follows mem, which a test may point at another image.
    std::array<std::uint8_t, 4> lastFour() const {
        return {mem.data[kEnd - 4], mem.data[kEnd - 3], mem.data[kEnd - 2], mem.data[kEnd - 1]};
    }
};

TEST_F(MappedImageTest, FreshImageIsEightMebibytesOfZeros) {
    EXPECT_EQ(image.size(), 8388608u);
    EXPECT_EQ(mem.size, 8388608u);
    const auto bytes = image.bytes();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](auto b) { return b == 0; }));
    for (std::uint32_t offset : {0u, 0x400000u, kEnd - 4}) EXPECT_EQ(mem.read32(offset), 0u);
}

TEST_F(MappedImageTest, ValuesAreLittleEndian) {
    mem.write32(100, 0x11223344);
    EXPECT_EQ(mem.read8(100), 0x44);
    // The bytes from 100 upwards are 44 33 22 11, so the halves read back as 0x3344 at 100 and
    // 0x1122 at 102.
    EXPECT_EQ(mem.read16(100), 0x3344);
    EXPECT_EQ(mem.read16(102), 0x1122);
    mem.write16(200, 0xBEEF);
    EXPECT_EQ(mem.read8(201), 0xBE);
    EXPECT_EQ(mem.readI16(200), static_cast<std::int16_t>(0xBEEF));
}

// Each row: an access at the buffer's end, whether it throws, and the last four bytes after it.
TEST_F(MappedImageTest, AccessesAtTheEndFollowTheBoundRules) {
    struct Case {
        const char* name;
        std::function<void(PlayerControlMemory)> access;
        bool throws;
        std::array<std::uint8_t, 4> tail;
    } cases[] = {
        {"read8 last byte", [](auto m) { m.read8(kEnd - 1); }, false, {0, 0, 0, 0}},
        {"read8 one past", [](auto m) { m.read8(kEnd); }, true, {0, 0, 0, 0}},
        {"read16 last two", [](auto m) { m.read16(kEnd - 2); }, false, {0, 0, 0, 0}},
        {"read16 straddling", [](auto m) { m.read16(kEnd - 1); }, true, {0, 0, 0, 0}},
        {"read32 last four", [](auto m) { m.read32(kEnd - 4); }, false, {0, 0, 0, 0}},
        {"read32 straddling", [](auto m) { m.read32(kEnd - 3); }, true, {0, 0, 0, 0}},
        {"write8 last byte", [](auto m) { m.write8(kEnd - 1, 0xAA); }, false, {0, 0, 0, 0xAA}},
        {"write8 one past", [](auto m) { m.write8(kEnd, 0xAA); }, true, {0, 0, 0, 0}},
        {"write16 last two", [](auto m) { m.write16(kEnd - 2, 0xBBAA); }, false, {0, 0, 0xAA, 0xBB}},
        {"write16 stores low byte then throws", [](auto m) { m.write16(kEnd - 1, 0xBBAA); }, true, {0, 0, 0, 0xAA}},
        {"write16 one past stores nothing", [](auto m) { m.write16(kEnd, 0xBBAA); }, true, {0, 0, 0, 0}},
        {"write32 last four", [](auto m) { m.write32(kEnd - 4, 0xDDCCBBAA); }, false, {0xAA, 0xBB, 0xCC, 0xDD}},
        {"write32 three inside", [](auto m) { m.write32(kEnd - 3, 0xDDCCBBAA); }, true, {0, 0xAA, 0xBB, 0xCC}},
        {"write32 two inside", [](auto m) { m.write32(kEnd - 2, 0xDDCCBBAA); }, true, {0, 0, 0xAA, 0xBB}},
        {"write32 one inside", [](auto m) { m.write32(kEnd - 1, 0xDDCCBBAA); }, true, {0, 0, 0, 0xAA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MappedGameData fresh;
        // A new image for each row keeps one row's stored bytes out of the next row's tail. mem
        // has to be pointed at it because lastFour reads through mem. The access gets its view by
        // value, and its writes still show here because both views refer to the same bytes.
        mem = fresh.view();
        if (c.throws) {
            expectOutside([&] { c.access(mem); });
        } else {
            EXPECT_NO_THROW(c.access(mem));
        }
        // The tail is compared after a throw too. For write32 at kEnd - 3 with 0xDDCCBBAA, the
        // bytes AA, BB and CC land in the last three places before DD falls outside and throws.
        EXPECT_EQ(lastFour(), c.tail);
    }
}

TEST_F(MappedImageTest, OffsetsNearTheTopOfTheAddressSpaceNeverWrap) {
    // The top four offsets are where adding a byte index or width overflows 32 bits: 0xFFFFFFFD +
    // 3 is 0. 0x80000000 does not wrap and is simply far outside.
    for (std::uint32_t offset : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFDu, 0xFFFFFFFCu, 0x80000000u}) {
        SCOPED_TRACE(offset);
        expectOutside([&] { mem.read8(offset); });
        expectOutside([&] { mem.read16(offset); });
        expectOutside([&] { mem.read32(offset); });
        expectOutside([&] { mem.write8(offset, 1); });
        expectOutside([&] { mem.write16(offset, 0xFFFF); });
        expectOutside([&] { mem.write32(offset, 0xFFFFFFFF); });
    }
    // A wrapping copy of these eight bytes to 0xFFFFFFFC would put 5, 6, 7, 8 at offsets 0 to 3.
    // The 16-byte fill from 0xFFFFFFF8 would wrap over offsets 0 to 7, which is why both words
    // there are read at the end.
    std::array<std::uint8_t, 8> run{1, 2, 3, 4, 5, 6, 7, 8};
    for (std::uint32_t offset : {0xFFFFFFFFu, 0xFFFFFFFCu, 0xFFFFFFF8u}) {
        SCOPED_TRACE(offset);
        expectOutside([&] { mem.writeBytes(offset, run); });
        expectOutside([&] { mem.fill(offset, 16, 0xEE); });
        expectOutside([&] { mem.readBytes(offset, run); });
    }
    EXPECT_EQ(run, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8})) << "nothing read from outside";
    EXPECT_EQ(mem.read32(0), 0u) << "a wrapped store would have landed at the start";
    EXPECT_EQ(mem.read32(4), 0u);
}

TEST_F(MappedImageTest, ByteRunsCopyWhatIsInsideThenThrow) {
    const std::array<std::uint8_t, 4> run{1, 2, 3, 4};
    expectOutside([&] { mem.writeBytes(kEnd - 2, run); });
    EXPECT_EQ(lastFour(), (std::array<std::uint8_t, 4>{0, 0, 1, 2}));
    std::array<std::uint8_t, 4> out{9, 9, 9, 9};
    // Only the last byte, the 2 stored by the write above, is inside. It is copied before the
    // throw, and the three 9s show that the rest of the destination is left alone.
    expectOutside([&] { mem.readBytes(kEnd - 1, out); });
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{2, 9, 9, 9}));
    expectOutside([&] { mem.fill(kEnd - 3, 4, 7); });
    EXPECT_EQ(lastFour(), (std::array<std::uint8_t, 4>{0, 7, 7, 7}));
}

}  // namespace
}  // namespace morvath::original
