/*
 * Checks the reader of decoded stills by writing files under a temporary root and asking for them
 * by name. A missing file is an ordinary result, reported as false, while a file that is present
 * but malformed raises an error whose text is compared. The file has to be written before the
 * read, since the reader is given just the root and the name.
 */
#include "world/assets/decoded_still.h"

#include <gtest/gtest.h>

#include "fixtures/decoded_still_writer.h"
#include "fixtures/error_of.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using testing::errorOf;

TEST(DecodedStill, ReadsPixelsAndReportsAbsence) {
    fixtures::TempRoot root;
    root.write("GameData/PS1/Decoded/COLONY.rgba", fixtures::decodedStill(2, 1, {0x80112233, 0xFF000001}));
    // Values that the still below does not have, so a write to the outputs on the absent path
    // would show.
    std::uint32_t width = 7, height = 7;
    std::vector<std::uint32_t> pixels{42};
    EXPECT_FALSE(readDecodedStill(root.path(), "MISSING", width, height, pixels));
    EXPECT_EQ(width, 7u);
    EXPECT_EQ(pixels, std::vector<std::uint32_t>{42}) << "outputs untouched when absent";
    ASSERT_TRUE(readDecodedStill(root.path(), "COLONY", width, height, pixels));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0x80112233, 0xFF000001}));
}

// The payload must be exactly width * height * 4 bytes: 3 x 2 takes 24, so 23 and 25 both fail.
// For 0x40000000 x 4 the product is 2^34, which is 0 in 32 bits and would match the empty payload.
// Eleven bytes is one short of the magic plus two 32-bit extents.
TEST(DecodedStill, ExtentsAndHeaders) {
    Bytes badMagic = fixtures::decodedStill(1, 1, {0});
    badMagic[3] = 'X';
    Bytes extraByte = fixtures::decodedStill(3, 2, std::vector<std::uint32_t>(6));
    extraByte.push_back(0);
    struct Case {
        const char* name;
        Bytes file;
        const char* error;
    } cases[] = {
        {"2048 x 2048 is accepted", fixtures::decodedStillWithPayload(2048, 2048, 2048 * 2048 * 4), "(no error)"},
        {"2049 x 1", fixtures::decodedStillWithPayload(2049, 1, 2049 * 4), "Invalid PS1 still extent"},
        {"1 x 2049", fixtures::decodedStillWithPayload(1, 2049, 2049 * 4), "Invalid PS1 still extent"},
        {"0 x 10", fixtures::decodedStillWithPayload(0, 10, 0), "Invalid PS1 still extent"},
        {"one byte too many", extraByte, "Invalid PS1 still extent"},
        {"one byte too few", fixtures::decodedStillWithPayload(3, 2, 23), "Invalid PS1 still extent"},
        {"extent whose byte count wraps 32 bits", fixtures::decodedStillWithPayload(0x40000000, 4, 0), "Invalid PS1 still extent"},
        {"eleven bytes", Bytes{'R', 'G', 'B', 'A', 1, 0, 0, 0, 1, 0, 0}, "Invalid decoded PS1 still"},
        {"wrong magic", badMagic, "Invalid decoded PS1 still"},
    };
    fixtures::TempRoot root;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root.write("GameData/PS1/Decoded/S.rgba", c.file);
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        EXPECT_EQ(errorOf([&] { readDecodedStill(root.path(), "S", width, height, pixels); }), c.error);
    }
}

}  // namespace
}  // namespace morvath
