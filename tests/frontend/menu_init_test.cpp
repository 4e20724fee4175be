/*
 * Checks how the menu gets its pictures, resources, settings and monitor when it starts. The
 * picture tests write a logo bundle to a temporary root, load it as a texture set and compare the
 * joined or darkened pixels with values worked out by hand. The start-up tests run initMenu on a
 * fixture installation, sometimes with a separate user root, and then read the menu's fields.
 * Where the start fails, a menu copied from a good one shows that the resources and settings
 * compared are the same as before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/decoded_still_writer.h"
#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/menu_logo_bundle.h"
#include "fixtures/temp_root.h"
#include "fixtures/unreadable_entry.h"
#include "frontend/menu_init.h"
#include "frontend/menu_pictures.h"
#include "frontend/settings_file.h"
#include "render/bitmap_font.h"

namespace morvath {
namespace {

plat::MonitorInfo monitor(const char* id, bool primary = false) {
    plat::MonitorInfo m;
    m.id = id;
    m.primary = primary;
    return m;
}

// The root is a local of this call, so the tests use the returned set without counting on the
// bundle file still being there.
TextureSet logoSet(const std::vector<fixtures::LogoRectangle>& rectangles) {
    fixtures::TempRoot root;
    TextureSet set;
    set.load(root.write("LOGOSGFX.BND", fixtures::menuLogoBundle(rectangles)), -1);
    return set;
}

TEST(MenuPictures, APairJoinsWithoutEachRectanglesLastColumnAndTheLastRow) {
    // A: page 0 at (2, 1), 3 x 3; B: page 1 at (5, 4), 2 x 3.
    const TextureSet set = logoSet({{.page = 0, .x = 2, .y = 1, .width = 3, .height = 3},
                                    {.page = 1, .x = 5, .y = 4, .width = 2, .height = 3}});
    // The second argument is the index of the pair's left rectangle. Widths 3 and 2 give (3 - 1) +
    // (2 - 1) = 3 columns, and the common height 3 gives 2 rows: A supplies x 2 and 3, B only x 5.
    const MenuPicture picture = joinLogoRectangles(set, 0);
    EXPECT_EQ(picture.width, 3u);
    EXPECT_EQ(picture.height, 2u);
    using fixtures::logoPagePixel;
    // Pixels run row by row across the whole picture, so each row holds A's two pixels and then
    // B's one. Appending B's block after A's would have the right size but the wrong order.
    const std::vector<std::uint32_t> expected = {
        logoPagePixel(0, 2, 1), logoPagePixel(0, 3, 1), logoPagePixel(1, 5, 4),
        logoPagePixel(0, 2, 2), logoPagePixel(0, 3, 2), logoPagePixel(1, 5, 5),
    };
    EXPECT_EQ(picture.pixels, expected);
}

TEST(MenuPictures, TheDefaultBundleGivesBothPicturesTheirSizes) {
    const TextureSet set = logoSet(fixtures::defaultMenuLogoRectangles());
    const MenuPicture title = joinLogoRectangles(set, 0);
    // Index 2 joins the third and fourth rectangles, so the two pictures share no rectangle.
    const MenuPicture other = joinLogoRectangles(set, 2);
    EXPECT_EQ(title.width, 9u + 5 - 2);
    EXPECT_EQ(title.height, 6u - 1);
    EXPECT_EQ(other.width, 7u + 6 - 2);
    EXPECT_EQ(other.height, 9u - 1);
    EXPECT_EQ(other.pixels.size(), std::size_t{11} * 8);
    // B starts at (8, 3) and measures 6 x 9. Without its last column and row the offsets end at 4
    // and 7, which makes that pixel the last of the 11 x 8 picture.
    EXPECT_EQ(other.pixels.back(), fixtures::logoPagePixel(1, 8 + 4, 3 + 7)) << "B's second-to-last column and row";
}

TEST(MenuPictures, TooFewRectanglesOrUnequalHeightsAreIncomplete) {
    using fixtures::LogoRectangle;
    const LogoRectangle a{.page = 0, .width = 4, .height = 4};
    const LogoRectangle b{.page = 0, .x = 4, .width = 4, .height = 4};
    const LogoRectangle shorter{.page = 1, .width = 4, .height = 3};
    const LogoRectangle c{.page = 1, .x = 4, .width = 4, .height = 4};
    // A join needs the rectangles first and first + 1, both of the same height. With three
    // rectangles and first 2, index 3 does not exist; in the last case both exist but are 3 and 4
    // high. Each case must end in the same error text.
    struct Case {
        const char* name;
        std::vector<LogoRectangle> rectangles;
        std::size_t first;
    } cases[] = {
        {"one rectangle for the title", {a}, 0},
        {"three rectangles for the other screens", {a, b, c}, 2},
        {"a pair of different heights", {a, b, shorter, c}, 2},
    };
    for (const Case& k : cases) {
        const TextureSet set = logoSet(k.rectangles);
        EXPECT_EQ(testing::errorOf([&] { joinLogoRectangles(set, k.first); }), "Original menu image is incomplete")
            << k.name;
    }
}

TEST(MenuPictures, DarkeningTakesThreeEighthsOfEachColourAndKeepsAlpha) {
    MenuPicture picture{.width = 5, .height = 1, .pixels = {0xFF102030, 0x80FFFFFF, 0x00010203, 0xFF000000, 0x12080706}};
    darken(picture);
    // Each colour byte becomes value * 3 / 8, rounded down: 0x10 (16) gives 6, 0xFF (255) gives 95
    // or 0x5F, and 1, 2 and 3 give 0, 0 and 1. The top byte is alpha and passes through, even
    // where it is 0x80 or 0x12.
    EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0xFF060C12, 0x805F5F5F, 0x00000001, 0xFF000000, 0x12030202}));
}

TEST(MenuPictures, TheBackdropIsTheDecodedStillWhenThereIsOne) {
    fixtures::TempRoot root;
    root.write(kMenuLogoBundle, fixtures::menuLogoBundle(fixtures::defaultMenuLogoRectangles()));
    const MenuPictures withoutStill = loadMenuPictures(root.path());
    // With no still on disk the backdrop is a darkened copy of the second picture. Darkening a
    // copy here also shows that the stored picture itself is left at full brightness.
    MenuPicture expected = withoutStill.pictures[1];
    darken(expected);
    EXPECT_EQ(withoutStill.backdrop.pixels, expected.pixels);
    EXPECT_EQ(withoutStill.backdrop.width, expected.width);

    root.write("GameData/PS1/Decoded/BACKDROP.rgba", fixtures::decodedStill(2, 1, {0xFF808080, 0x40F0E0D0}));
    const MenuPictures withStill = loadMenuPictures(root.path());
    EXPECT_EQ(withStill.backdrop.width, 2u);
    EXPECT_EQ(withStill.backdrop.height, 1u);
    // The still is darkened by the same rule: 0x80 (128) gives 48 or 0x30, and F0, E0, D0 give 5A,
    // 54, 4E. Its alpha 0x40 stays.
    EXPECT_EQ(withStill.backdrop.pixels, (std::vector<std::uint32_t>{0xFF303030, 0x405A544E}));
    EXPECT_EQ(withStill.pictures[1].pixels, withoutStill.pictures[1].pixels) << "the picture itself stays";

    // A still that is present but does not fit its 2 x 1 extent fails the whole load; the logo
    // picture does not step in for it.
    root.write("GameData/PS1/Decoded/BACKDROP.rgba", fixtures::decodedStillWithPayload(2, 1, 3));
    EXPECT_EQ(testing::errorOf([&] { loadMenuPictures(root.path()); }), "Invalid PS1 still extent");
}

TEST(MenuInit, BindsTheRootsLoadsTheResourcesAndReadsTheSettings) {
    fixtures::TempRoot data;
    fixtures::writeGameData(data);
    fixtures::TempRoot user;
    // Lines end in CR LF here and in a bare LF further down, so the reader has to accept both.
    user.writeText("decompilation/user/settings.cfg", "fov 90\r\nmonitorDevice second\r\n");
    Menu menu;
    // The service must be in place before initMenu, which fills the monitor list through it.
    menu.services.enumerateMonitors = [] {
        return std::vector<plat::MonitorInfo>{monitor("first", true), monitor("second")};
    };

    initMenu(menu, data.path(), user.path());
    EXPECT_EQ(menu.dataRoot, data.path());
    EXPECT_EQ(menu.userRoot, user.path());
    EXPECT_FALSE(menu.marrowfenPlaytest);
    ASSERT_EQ(menu.monitors.size(), 2u);
    // The saved id picks the second monitor although the first one is the primary.
    EXPECT_EQ(findMonitorIndex(menu.monitors, menu.monitorDevice), 1u);
    EXPECT_EQ(menu.fov, 90u);
    // The settings file does not name sfx, so it keeps its default.
    EXPECT_EQ(menu.sfx, 100u);
    EXPECT_GT(menu.menuFont.lineHeight, 0u);
    EXPECT_FALSE(menu.inventoryModels.pickupModels.empty());
    // The fixture disc's two pictures join two 128 x 200 rectangles each (a column and a row of
    // each dropped); its BACKDROP still replaces the backdrop.
    EXPECT_EQ(menu.menuPictures[0].width, 254u);
    EXPECT_EQ(menu.menuPictures[1].height, 199u);
    EXPECT_EQ(menu.menuBackdrop.width, 320u);
    EXPECT_EQ(menu.continueSlot, -1);
    ASSERT_TRUE(menu.services.saveSettings) << "the game modes write the settings through it";
    menu.fov = 100;
    // Writing through the service and reading into a fresh menu shows that initMenu installed a
    // writer aimed at the user root's settings file.
    menu.services.saveSettings(menu);
    Menu reread;
    loadSettings(reread, settingsPath(user.path()));
    EXPECT_EQ(reread.fov, 100u);

    // An empty user root: the player's files lie under the installation root.
    data.writeText(kMarrowfenPlaytestMarker, "");
    // This replaces any settings under the installation root, which is where initMenu looks once
    // the user root is empty.
    data.writeText("decompilation/user/settings.cfg", "difficulty 0\n");
    Menu own;
    initMenu(own, data.path(), {});
    EXPECT_EQ(own.userRoot, data.path());
    EXPECT_TRUE(own.marrowfenPlaytest);
    EXPECT_EQ(own.difficulty, 0u);
    EXPECT_TRUE(own.monitors.empty()) << "no display list to ask";
}

// Each kind of unreadable entry gets a fresh user root, while the installation is shared. The menu
// must start on default settings and set a flag, and a later save must then leave the entry as it
// was, so that defaults do not replace settings the player may still recover.
TEST(MenuInit, SettingsThatCannotBeReadStartTheMenuOnDefaultsAndAreNeverWrittenOver) {
    fixtures::TempRoot data;
    fixtures::writeGameData(data);
    for (const fixtures::UnreadableEntry entry : fixtures::kUnreadableEntries) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        fixtures::TempRoot user;
        const std::filesystem::path path = settingsPath(user.path());
        fixtures::placeUnreadable(path, entry);
        // The playtest marker may be one of them too: nothing waits for a pipe, and only a
        // regular file counts (its content is never read).
        fixtures::placeUnreadable(user.path() / kMarrowfenPlaytestMarker, entry);
        Menu menu;
        initMenu(menu, data.path(), user.path());
        EXPECT_TRUE(menu.settingsFileUnreadable);
        EXPECT_EQ(static_cast<const MenuSettings&>(menu), MenuSettings{});
        // Of these entries only the huge file is a regular file, so it alone counts as a marker.
        EXPECT_EQ(menu.marrowfenPlaytest, entry == fixtures::UnreadableEntry::hugeFile);
        menu.fov = 100;
        // The changed fov gives the writer something to save; the entry must still come through
        // untouched.
        menu.services.saveSettings(menu);
        EXPECT_TRUE(fixtures::stillUnreadable(path, entry));
    }
    fixtures::TempRoot user;
    Menu menu;
    initMenu(menu, data.path(), user.path());
    EXPECT_FALSE(menu.settingsFileUnreadable) << "no file at all is no fault";
}

TEST(MenuInit, AMissingResourceFailsWithItsLoadersErrorAndChangesNoResource) {
    fixtures::TempRoot data;
    fixtures::writeGameData(data);
    data.writeText("decompilation/user/settings.cfg", "fov 90\n");
    Menu loaded;
    initMenu(loaded, data.path(), {});

    // The expected message holds the full path, and each case has its own temporary root, so the
    // text is built only once that root is known.
    auto missing = [](const char* file) {
        return [file](const std::filesystem::path& root) { return "Missing asset: " + (root / file).string(); };
    };
    struct Case {
        const char* name;
        const char* file;
        fixtures::Bytes replacement;  // empty: the file is removed
        std::function<std::string(const std::filesystem::path& root)> error;
    } cases[] = {
        {"the font", BitmapFont::kFontBundle, {}, missing(BitmapFont::kFontBundle)},
        {"the pickup models", InventoryModels::kPickupModelBundle, {}, missing(InventoryModels::kPickupModelBundle)},
        {"the logo bundle", kMenuLogoBundle, {}, missing(kMenuLogoBundle)},
        {"three logo rectangles", kMenuLogoBundle,
         fixtures::menuLogoBundle({{.page = 0, .width = 2, .height = 2},
                                   {.page = 0, .x = 2, .width = 2, .height = 2},
                                   {.page = 1, .width = 2, .height = 2}}),
         [](const std::filesystem::path&) { return std::string("Original menu image is incomplete"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot broken;
        // Each case starts from a full copy of the good installation and spoils one file, so the
        // error can come only from that file's loader.
        std::filesystem::copy(data.path(), broken.path(), std::filesystem::copy_options::recursive);
        std::filesystem::remove(broken.path() / c.file);
        if (!c.replacement.empty()) broken.write(c.file, c.replacement);
        // A fov other than the loaded 90 shows whether the settings were reached: 60 in the menu
        // would mean they were read before the resource failed.
        broken.writeText("decompilation/user/settings.cfg", "fov 60\n");

        Menu menu = loaded;
        EXPECT_EQ(testing::errorOf([&] { initMenu(menu, broken.path(), {}); }), c.error(broken.path()));
        EXPECT_EQ(menu.menuPictures[0].pixels, loaded.menuPictures[0].pixels);
        EXPECT_EQ(menu.menuFont.lineHeight, loaded.menuFont.lineHeight);
        EXPECT_EQ(menu.inventoryModels.pickupModels.size(), loaded.inventoryModels.pickupModels.size());
        EXPECT_EQ(menu.fov, 90u) << "the settings are read last";
    }
}

// The lookup tries an exact id, then the first monitor marked primary, then index 0. Two of the
// three monitors are primary, so the first of them has to win. An empty list also gives 0, so a
// caller must check the list before using the index.
TEST(MenuInit, TheSavedMonitorIsFoundByIdThenPrimaryThenFirst) {
    const std::vector<plat::MonitorInfo> monitors = {monitor("DISPLAY1"), monitor("DISPLAY2", true),
                                                     monitor("DISPLAY3", true)};
    struct Case {
        const char* name;
        std::vector<plat::MonitorInfo> monitors;
        std::string device;
        std::size_t index;
    } cases[] = {
        {"an empty list", {}, "DISPLAY1", 0},
        {"the id itself", monitors, "DISPLAY3", 2},
        {"exact bytes only", monitors, "DISPLAY", 1},
        {"no id: the first primary", monitors, "", 1},
        {"no primary: the first", {monitor("A"), monitor("B")}, "C", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findMonitorIndex(c.monitors, c.device), c.index) << c.name;
    }
}

}  // namespace
}  // namespace morvath
