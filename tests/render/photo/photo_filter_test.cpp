/*
 * Checks per-pixel colour filters chosen by number, and the label texts that go with them. Each
 * filter takes one packed pixel and returns another, with alpha in the top byte passed through
 * unchanged. The tests combine exact results for fixed pixels with properties that must hold over
 * many inputs.
 */
#include "render/photo/photo_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace morvath {
namespace {

struct Channels {
    int r, g, b;
    bool operator==(const Channels&) const = default;
};

// Lets the test library print the three numbers on a failure. It must stay in the same namespace
// as Channels, or the lookup from inside the library will not find it.
std::ostream& operator<<(std::ostream& out, const Channels& c) { return out << c.r << "," << c.g << "," << c.b; }

// Alpha is left out here, so the tests compare it separately through the top byte.
Channels channels(std::uint32_t pixel) {
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF), static_cast<int>(pixel & 0xFF)};
}

// Black does not stay black under each filter: 3 lifts blue to 9, and 6 gives 1, 1, 15. A shortcut
// that skips black pixels would break those two.
TEST(PhotoFilter, EachFilterOnTheReferencePixelAndOnBlack) {
    struct Case {
        std::uint32_t filter;
        Channels reference;  // of 0xFF804020: red 128, green 64, blue 32
        Channels black;
    } cases[] = {
        {1, {114, 114, 114}, {0, 0, 0}},  {2, {6, 175, 21}, {0, 0, 0}},   {3, {39, 106, 145}, {0, 0, 9}},
        {4, {169, 83, 7}, {0, 0, 0}},     {5, {140, 101, 57}, {0, 0, 0}}, {6, {208, 20, 43}, {1, 1, 15}},
    };
    for (const auto& c : cases) {
        const std::uint32_t reference = applyPhotoFilter(0xFF804020u, c.filter);
        EXPECT_EQ(channels(reference), c.reference) << "filter " << c.filter;
        EXPECT_EQ(reference >> 24, 0xFFu) << "filter " << c.filter;
        EXPECT_EQ(channels(applyPhotoFilter(0xFF000000u, c.filter)), c.black) << "filter " << c.filter;
    }
}

// Numbers past 6 change nothing, up to the largest 32-bit value, so an out-of-range setting is
// harmless to the picture. The alphas include 0, 1 and 0xFE to catch a filter that forces full
// opacity.
TEST(PhotoFilter, NormalAndUnknownFiltersLeaveThePixelAndEveryFilterKeepsAlpha) {
    const std::uint32_t pixels[] = {0x00000000u, 0x12345678u, 0xFF804020u, 0x80FFFFFFu, 0x01FF0000u, 0xFE00FF00u};
    for (const std::uint32_t pixel : pixels) {
        for (const std::uint32_t filter : {0u, 7u, 9u, 0xFFFFFFFFu}) {
            EXPECT_EQ(applyPhotoFilter(pixel, filter), pixel) << std::hex << pixel << " filter " << std::dec << filter;
        }
        for (std::uint32_t filter = 1; filter <= 6; ++filter) {
            EXPECT_EQ(applyPhotoFilter(pixel, filter) >> 24, pixel >> 24) << std::hex << pixel << " filter " << filter;
        }
    }
}

TEST(PhotoFilter, NoirIsGreyAndBrightensWithLuminance) {
    int previous = -1;
    for (std::uint32_t level = 0; level < 256; level += 5) {
        for (const std::uint32_t tint : {0x000000u, 0x300000u, 0x003000u, 0x000030u}) {
            // The remainder drops a carry out of red before it can reach alpha. At level 255 with
            // tint 0x300000 the sum is 0x12FFFFF, which becomes 0x2FFFFF, and the pixel is
            // 0xFF2FFFFF.
            const std::uint32_t pixel = 0xFF000000u | (level * 0x010101u + tint) % 0x1000000u;
            const Channels out = channels(applyPhotoFilter(pixel, 1));
            EXPECT_TRUE(out.r == out.g && out.g == out.b) << std::hex << pixel;
        }
        const int grey = channels(applyPhotoFilter(0xFF000000u | level * 0x010101u, 1)).r;
        // Equal neighbours are allowed, only a drop fails. The order is checked on untinted greys
        // alone, because tinted sums can wrap around and get darker as the level rises.
        EXPECT_GE(grey, previous) << "level " << level;
        previous = grey;
    }
}

// The two label forms differ only for 1, 2 and 3. A number past the end gets the last label of its
// list: filter 9 reads like 6, and grid 5 like 2.
TEST(PhotoFilter, LabelsForTheMessagesAndThePanel) {
    struct Case {
        std::uint32_t filter;
        const wchar_t* longLabel;
        const wchar_t* shortLabel;
    } cases[] = {
        {0, L"Normal", L"Normal"},
        {1, L"Noir (B&W)", L"Noir"},
        {2, L"Motion Tracker (Phosphor)", L"Phosphor"},
        {3, L"Surveillance (CCTV)", L"CCTV"},
        {4, L"Hive Amber", L"Hive Amber"},
        {5, L"Sepia", L"Sepia"},
        {6, L"Vantrope Tint", L"Vantrope Tint"},
        {9, L"Vantrope Tint", L"Vantrope Tint"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(photoFilterLongLabel(c.filter), c.longLabel) << c.filter;
        EXPECT_EQ(photoFilterShortLabel(c.filter), c.shortLabel) << c.filter;
    }
    EXPECT_EQ(photoGridLabel(0), L"Grid: Off");
    EXPECT_EQ(photoGridLabel(1), L"Grid: Rule of Thirds");
    EXPECT_EQ(photoGridLabel(2), L"Grid: Crosshair & Frame");
    EXPECT_EQ(photoGridLabel(5), L"Grid: Crosshair & Frame");
}

}  // namespace
}  // namespace morvath
