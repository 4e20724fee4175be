// The main menu as a newcomer first sees it on the fixture disc: its first row reads "Start" in
// the disc font's own letters, not in blocks. Every font pixel of every letter is sampled where
// the painter puts it and compared with the pixel font the disc's bundle was drawn from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/game_data_installation.h"
#include "fixtures/pixel_font.h"
#include "fixtures/png_writer.h"
#include "frontend/input/menu_pointer.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/painter/menu_painter.h"
#include "frontend/screens/screen_entries.h"
#include "render/canvas.h"

namespace morvath {
namespace {

TEST(FixtureDiscMenu, TheFirstRowReadsStartInTheFontsOwnLetters) {
    fixtures::TempRoot data, user;
    fixtures::writeGameData(data, fixtures::kPlayableGameData);
    Menu menu;
    initMenu(menu, data.path(), user.path());
    openMain(menu, false);
    const std::vector<std::wstring> rows = entries(menu);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0], L"Start");

    constexpr int kWidth = 1280, kHeight = 800;
    Canvas drawn(kWidth, kHeight);
    drawMenu(menu, drawn);
    // The same menu without letters: what differs is ink.
    Menu blank = menu;
    blank.menuFont.glyphs.rectangles.clear();
    Canvas bare(kWidth, kHeight);
    drawMenu(blank, bare);
    const auto inked = [&](int x, int y) { return drawn.pixel(x, y) != bare.pixel(x, y); };

    // Where the painter puts the first row's label ("> " marks the selected row).
    const MenuRows layout = menuLayout(menu.screen, kHeight, static_cast<std::uint32_t>(rows.size()));
    const double scale = menuRowMetrics(menu.screen, layout.rowHeight, kHeight).entryScale;
    ASSERT_GE(scale, 1.0) << "each font pixel covers whole screen pixels";
    const std::wstring label = L"> " + rows[0];
    const int left = (kWidth - menu.menuFont.textWidth(label, scale)) / 2;
    const int top = layout.top + (layout.rowHeight - static_cast<int>(scale * 16)) / 2;
    // The disc's large font draws each pixel-font pixel above the base line as 2 x 2 pixels of
    // its page, each descender row as one row.
    constexpr int kFontScale = 2;
    const auto pageRow = [](int fy) {
        return fy < fixtures::kPixelGlyphCapHeight ? kFontScale * fy + 1 : 2 * fixtures::kPixelGlyphCapHeight + (fy - 7);
    };

    int agree = 0, total = 0, ink = 0;
    for (std::size_t i = 2; i < label.size(); ++i) {
        const int pen = left + menu.menuFont.textWidth(label.substr(0, i), scale);
        const char c = static_cast<char>(label[i]);
        for (int fy = 0; fy < fixtures::kPixelGlyphHeight; ++fy) {
            for (int fx = 0; fx < fixtures::kPixelGlyphWidth; ++fx) {
                const int x = pen + static_cast<int>((kFontScale * fx + 1) * scale);
                const int y = top + static_cast<int>((pageRow(fy) + 0.5) * scale);
                const bool expected = fixtures::pixelInk(c, fx, fy);
                agree += inked(x, y) == expected;
                ink += expected;
                ++total;
            }
        }
    }
    const std::string picture = fixtures::dumpPicture(drawn, "fixture-disc-main-menu").string();
    EXPECT_EQ(agree, total) << "the letters of \"Start\" where the painter puts them; see " << picture;
    EXPECT_LT(ink * 2, total) << "letters, not blocks: most of a letter's cell is empty";
}

}  // namespace
}  // namespace morvath
