#pragma once
// A menu ready to paint: the fixture font, three small pictures whose every pixel differs, the
// inventory models, an arena reader that hands out the packs a test sets, and page texts whose
// achievement points a test can read off. Pictures are compared pixel for pixel, with PNGs of
// both and of their difference written when they differ.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fixtures/font_bundles.h"
#include "fixtures/level_builder.h"
#include "fixtures/same_picture.h"
#include "frontend/menu_under_test.h"
#include "scene/game_modes.h"
#include "scene/menu_page_texts.h"

namespace morvath::testing {

// Achievement c is titled "Title c", described "Does c", and worth c % 7 points.
class TablePageTexts final : public MenuPageTexts {
public:
    std::wstring statsText(const Menu&) const override { return stats; }
    std::wstring survivalRunSummary(const SurvivalRun& run) const override { return L"Score " + std::to_wstring(run.score); }
    std::vector<std::wstring> survivalResultLines() const override { return resultLines; }
    AchievementInfo achievement(std::uint32_t id) const override {
        ++lookups;
        return {L"Title " + std::to_wstring(id), L"Does " + std::to_wstring(id), id % 7};
    }
    std::wstring stats = L"Statistics";
    std::vector<std::wstring> resultLines;
    mutable int lookups = 0;
};

// A picture of width x height whose pixel (x, y) is `base` + y * 256 + x: every pixel differs.
inline MenuPicture patternPicture(std::uint32_t width, std::uint32_t height, std::uint32_t base) {
    MenuPicture picture{width, height, std::vector<std::uint32_t>(std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) picture.pixels[std::size_t{y} * width + x] = base + y * 256 + x;
    }
    return picture;
}

struct PainterRig : MenuUnderTest {
    PainterRig() {
        root.write(BitmapFont::kFontBundle, fixtures::FontBundleBuilder::large().build());
        menu.menuFont.loadFontBundle(root.path());
        menu.menuPictures = {patternPicture(8, 6, 0x00100000), patternPicture(8, 6, 0x00200000)};
        menu.menuBackdrop = patternPicture(4, 3, 0x00300000);
        menu.services.pageTexts = &texts;
        menu.services.loadLevelPack = [this](const std::filesystem::path& folder, LevelPack& pack) {
            ++packReads;
            const auto found = arenas.find(folder.filename().string());
            if (found == arenas.end()) return false;
            pack = found->second;
            return true;
        };
    }

    // An arena folder under GameData holding `level` as its map, and the pack the reader gives for it.
    void writeArena(const std::string& folder, const fixtures::LevelBuilder& level, LevelPack pack) {
        pack.mapPath = root.write(std::filesystem::path("GameData") / folder / "L901LEV.MAP", level.levelFile());
        arenas[folder] = std::move(pack);
    }

    TablePageTexts texts;
    std::map<std::string, LevelPack> arenas;  // by folder name
    int packReads = 0;
};

}  // namespace morvath::testing
