/*
 * Pins the bytes that encodeTopDownBmp produces: 54 bytes of headers, then the pixels from the top
 * row down, four bytes each. The two readers below rebuild little-endian fields byte by byte, so
 * the expectations do not depend on the host's byte order.
 */
#include "render/bmp_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace morvath {
namespace {

// The top byte is cast before the shift because it would otherwise be promoted to int, where a
// value of 0x80 or more shifted by 24 reaches the sign bit.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(BmpFile, HeadersThenPixelsTopRowFirst) {
    const std::vector<std::uint32_t> pixels = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};
    const std::vector<std::uint8_t> file = encodeTopDownBmp(ImageView::of(pixels, 2, 2));
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), 70u) << "file size";
    EXPECT_EQ(le32(file, 6), 0u) << "two reserved words";
    EXPECT_EQ(le32(file, 10), 54u) << "pixel offset";
    EXPECT_EQ(le32(file, 14), 40u) << "information header size";
    EXPECT_EQ(le32(file, 18), 2u) << "width";
    EXPECT_EQ(static_cast<std::int32_t>(le32(file, 22)), -2) << "negative height: rows top first";
    EXPECT_EQ(le16(file, 26), 1) << "planes";
    EXPECT_EQ(le16(file, 28), 32) << "bits per pixel";
    for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(le32(file, at), 0u) << "field at " << at;
    const std::vector<std::uint8_t> expected = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                                0xCC, 0xBB, 0xAA, 0x99, 0x00, 0xFF, 0xEE, 0xDD};
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.end()), expected);
}

TEST(BmpFile, SizeFollowsThePictureAndAPictureTooLargeIsRefused) {
    Canvas canvas(640, 480);
    // 640 * 480 * 4 = 1,228,800 pixel bytes, plus the 54 of the headers.
    EXPECT_EQ(encodeTopDownBmp(canvas.view()).size(), 1'228'854u);
    EXPECT_EQ(encodeTopDownBmp(ImageView{}).size(), 54u) << "an empty picture is headers only";
    // 40000 * 40000 * 4 = 6.4 billion bytes do not fit the 32-bit size field. The null pixel
    // pointer also requires the refusal to come before a pixel is read.
    const ImageView huge{nullptr, 40000, 40000, 40000};
    EXPECT_THROW(encodeTopDownBmp(huge), std::length_error);
}

}  // namespace
}  // namespace morvath
