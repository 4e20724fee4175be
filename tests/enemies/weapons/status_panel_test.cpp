/*
 * Checks the composed status panel pixel by pixel against colours worked out independently from
 * the fixture's texture page, palette and rectangles. A test writes the player's words, refreshes
 * the rounds where it changed them, composes, and then reads the picture with helpers for digits,
 * bars and icons. The fixture class shares one weapons rig and a pointer to the last picture, so
 * its readers need a compose first. The tests after it use the 8-bit piece set and the loading of
 * the bundles, including a bundle that lacks its first page.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/error_of.h"
#include "world/assets/texture_set.h"
#include "fixtures/sprite_picture.h"
#include "fixtures/weapons_rig.h"

namespace morvath {
namespace {

using fixtures::panelLayout;
using testing::errorOf;
using fixtures::WeaponsRig;
using L = WeaponComponentLayout;

// Colours are 32-bit with opacity in the top byte, then red, green and blue. A pixel of 0 is
// therefore one that nothing has drawn on, which differs from kBlack.
constexpr std::uint32_t kBlack = 0xFF000000, kGreen = 0xFF20FF20, kRed = 0xFFD83024, kExtraBar = 0xFF5A9A9C;
// The digit values are the piece of the figure 0, and figure d is the piece d further on:
// ammunition figure 7 is piece 46.
constexpr std::uint32_t kAmmoDigits = 39, kHealthDigits = 130, kAmmoBar = 173, kHealthBar = 174;
constexpr std::uint32_t kSeismicIcon = 175, kArmourIcon = 176, kGrenadeIcon = 201;

bool isIcon(std::uint32_t piece) { return piece == kSeismicIcon || piece == kArmourIcon || piece == kGrenadeIcon; }

// What the panel shows of piece `piece` at its pixel (k, r), worked out from the fixture's page
// and colours by the panel's rules; 0 where the piece leaves the pixel alone.
std::uint32_t pieceColour(std::uint32_t piece, int k, int r) {
    const auto& l = panelLayout();
    const auto& rect = l.rects[piece];
    const std::uint8_t m = l.page[(rect.y + r) * 256 + rect.x + k];
    // Index 0 is see-through in every piece. Index 3 is see-through only in pieces below 49, which
    // include the ammunition digits, and in the icons; the health digits and the bars draw it.
    if (m == 0 || (m == 3 && (piece < 49 || isIcon(piece)))) return 0;
    const std::uint16_t c = l.colours[m];
    // Each channel has five bits, red lowest, and is stretched to 0 to 255 with the fraction
    // dropped: 31 gives 255 and 16 gives 131.
    std::uint32_t red = (c & 31) * 255 / 31, green = ((c >> 5) & 31) * 255 / 31, blue = ((c >> 10) & 31) * 255 / 31;
    if (isIcon(piece)) {
        // Icons are tinted green: the brightest channel becomes the green one, and red and blue
        // get a fifth of it, so 255 gives 51.
        const std::uint32_t t = std::max({red, green, blue});
        green = t;
        red = blue = t / 5;
    }
    return 0xFF000000 | (red << 16) | (green << 8) | blue;
}

int drawnWidth(std::uint32_t piece) { return panelLayout().rects[piece].widthMinusOne; }    // 4-bit: one narrower
int drawnHeight(std::uint32_t piece) { return panelLayout().rects[piece].heightMinusOne; }  // and one shorter
// This equals the drawn width, so 4-bit digits stand side by side without overlap or gap: a piece
// 6 pixels wide draws 5 columns and the next one starts 5 further on.
int advance(std::uint32_t piece) { return panelLayout().rects[piece].widthMinusOne; }       // width - 1

class StatusPanelTest : public ::testing::Test {
protected:
    WeaponsRig rig;
    // Stays null until the first compose, and TearDown relies on that to skip the dump when a test
    // failed earlier.
    const SpriteImage* panel = nullptr;

    void TearDown() override {
        if (HasFailure() && panel != nullptr) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::cout << "panel picture: " << fixtures::dumpSprite(*panel, std::string("panel-") + info->name()) << "\n";
        }
    }

    // The picture is 320 pixels wide, stored row by row from the top.
    std::uint32_t at(int x, int y) const { return panel->pixels[y * 320 + x]; }

    void compose() { panel = &rig.weapons.composeStatusPanel(); }

    // Leaving out the armour sets it to 0, so a later call with health alone also takes the armour
    // away.
    void setHealth(std::uint16_t health, std::uint16_t armour = 0) {
        rig.setWord(L::kHealth, health);
        rig.setWord(L::kArmour, armour);
    }

    // The three digits of a counter, read back by matching a fill pixel against each digit piece.
    std::vector<int> digits(std::uint32_t base, int x, int y) const {
        std::vector<int> shown;
        for (int i = 0; i < 3; ++i) {
            int found = -1;
            for (int d = 0; d < 10; ++d) {
                // One pixel, (2, 2) of each digit, decides the match, which works only if the
                // fixture gives the ten digits different colours there. A position that matches
                // none reads as -1.
                if (at(x + i * advance(base + d) + 2, y + 2) == pieceColour(base + d, 2, 2)) found = d;
            }
            shown.push_back(found);
        }
        return shown;
    }

    // Every pixel the counter's pieces draw equals the piece's colour, or `under` where a piece
    // pixel is see-through.
    void expectCounter(std::uint32_t base, std::uint32_t value, int x, int y, std::uint32_t under) const {
        // 257 splits into 2, 5 and 7. The hundreds are not reduced, so a value above 999 would
        // point past the ten digit pieces.
        const std::uint32_t ds[3] = {value / 100, value / 10 % 10, value % 10};
        for (const std::uint32_t d : ds) {
            const std::uint32_t piece = base + d;
            for (int r = 0; r < drawnHeight(piece); ++r) {
                for (int k = 0; k < drawnWidth(piece); ++k) {
                    const std::uint32_t c = pieceColour(piece, k, r);
                    ASSERT_EQ(at(x + k, y + r), c ? c : under) << "digit " << d << " at " << k << "," << r;
                }
            }
            x += advance(piece);
        }
    }

    // Lit slots of a bar: the slot colour in its first column's top slot row.
    std::uint32_t litSegments(int x, int y, int slots, std::uint32_t colour) const {
        std::uint32_t lit = 0;
        for (int s = 0; s < slots; ++s) {
            // A slot is two lit columns and a gap, so slot 2 covers columns 7 and 8 of the bar.
            // All ten of its pixels must be the lit colour or black, but only the top left one
            // counts it as lit.
            for (int column = 1 + 3 * s; column <= 2 + 3 * s; ++column) {
                for (int row = 1; row <= 5; ++row) {
                    const std::uint32_t p = at(x + column, y + row);
                    EXPECT_TRUE(p == colour || p == kBlack) << "slot " << s;
                    if (column == 1 + 3 * s && row == 1 && p == colour) ++lit;
                }
            }
        }
        return lit;
    }

    void expectIcon(std::uint32_t piece, int x, int y) const {
        for (int r = 0; r < drawnHeight(piece); ++r) {
            for (int k = 0; k < drawnWidth(piece); ++k) {
                const std::uint32_t c = pieceColour(piece, k, r);
                // A see-through icon pixel must read 0, which also proves that nothing lies behind
                // the icon.
                ASSERT_EQ(at(x + k, y + r), c) << "icon " << piece << " at " << k << "," << r;
            }
        }
    }

    std::uint32_t extraBars() const {
        std::uint32_t bars = 0;
        // The bars stand 4 pixels apart and grow upwards, so the bottom row, 46, shows each lit
        // bar whatever its height.
        for (int i = 0; i < 10; ++i) bars += at(265 + 4 * i, 46) == kExtraBar;
        return bars;
    }
};

// The counter adds whole clips to the loaded rounds, while the bar shows the loaded rounds alone.
// One clip of 15 with 7 pistol rounds reads 022 but lights 7 slots; 57 carbine rounds and two
// clips of 100 read 257 and fill all 22. The autogun's 100 + 12 * 100 = 1300 is held at 999.
TEST_F(StatusPanelTest, AmmunitionCounterAddsSpareClipsAndTheBarLightsUpTo22) {
    struct Case {
        const char* name;
        std::uint32_t weapon;
        std::uint16_t rounds, clips;
        std::vector<int> digits;
        std::uint32_t lit;
    } cases[] = {
        {"57 carbine rounds and 2 clips", kCarbine, 57, 2, {2, 5, 7}, 22},
        {"7 pistol rounds and 1 clip", kPistol, 7, 1, {0, 2, 2}, 7},
        {"shotgun shells have no clips", kShotgun, 9, 0, {0, 0, 9}, 9},
        {"counters stop at 999", kAutogun, 100, 12, {9, 9, 9}, 22},
    };
    for (const auto& c : cases) {
        rig.own(0xFF);
        if (c.weapon != rig.weapons.weapon) {
            ASSERT_TRUE(rig.weapons.selectWeapon(c.weapon));
        }
        rig.setWord(kWeaponTable[c.weapon].roundsWord, c.rounds);
        // A clipsWord of 0 marks a weapon without clips, and there is no word to write for it.
        if (kWeaponTable[c.weapon].clipsWord) rig.setWord(kWeaponTable[c.weapon].clipsWord, c.clips);
        rig.weapons.refreshRounds();
        compose();
        EXPECT_EQ(digits(kAmmoDigits, 18, 217), c.digits) << c.name;
        EXPECT_EQ(litSegments(14, 211, 22, kGreen), c.lit) << c.name;
    }
}

TEST_F(StatusPanelTest, HealthCounterBarAndBarsAboveHundred) {
    // Each bar gets its own height, 6 rows for the first up to 15 for the last, so a mixed-up bar
    // would show.
    for (int i = 0; i < 10; ++i) rig.setWord(L::kOverHundredBars + 2 * i, static_cast<std::uint16_t>(6 + i));
    struct Case {
        const char* name;
        std::uint16_t health;
        // Any running acid timer turns the lit slots red. The slots follow health * 20 / 100
        // rounded down, so 42 lights 8, and they stop at 20. Bars above a hundred count a started
        // ten, so 105 already shows one, and ten is the limit.
        bool acid;
        std::vector<int> digits;
        std::uint32_t lit, extra;
    } cases[] = {
        {"150", 150, false, {1, 5, 0}, 20, 5},
        {"105", 105, false, {1, 0, 5}, 20, 1},
        {"100", 100, false, {1, 0, 0}, 20, 0},
        {"200 and more", 250, false, {2, 5, 0}, 20, 10},
        {"42 under acid is red", 42, true, {0, 4, 2}, 8, 0},
    };
    for (const auto& c : cases) {
        setHealth(c.health);
        rig.setWord(L::kAcidTimer, c.acid ? 5 : 0);
        compose();
        EXPECT_EQ(digits(kHealthDigits, 221, 22), c.digits) << c.name;
        std::uint32_t lit = 0;
        // Only the top slot row is read, as the counter starts at row 22 and covers the slots
        // below it; litSegments would stumble over the digits.
        for (int s = 0; s < 20; ++s) lit += at(215 + 1 + 3 * s, 19 + 1) == (c.acid ? kRed : kGreen);
        EXPECT_EQ(lit, c.lit) << c.name;
        EXPECT_EQ(extraBars(), c.extra) << c.name;
    }
    // Bar i rises h rows from row 46.
    setHealth(150);
    compose();
    // Bar 0 has height 6 and fills rows 41 to 46, so row 40 is black. It is three columns wide,
    // 265 to 267, with a black column before the next bar.
    EXPECT_EQ(at(265, 46 - 5), kExtraBar);
    EXPECT_EQ(at(265, 46 - 6), kBlack);
    EXPECT_EQ(at(267, 46), kExtraBar);
    EXPECT_EQ(at(268, 46), kBlack);
}

TEST_F(StatusPanelTest, ArmourMovesUpWhenNoExplosivesShow) {
    rig.own(0xFF);
    ASSERT_TRUE(rig.weapons.selectWeapon(kCarbine));
    setHealth(100, 40);
    rig.setWord(L::kGrenades, 3);
    compose();
    expectIcon(kGrenadeIcon, 221, 57);
    EXPECT_EQ(digits(kAmmoDigits, 281, 57), (std::vector<int>{0, 0, 3}));
    expectIcon(kArmourIcon, 221, 72);
    EXPECT_EQ(digits(kAmmoDigits, 281, 72), (std::vector<int>{0, 4, 0}));

    // With no grenades left, the armour takes the upper row, 57, and row 72 goes back to undrawn
    // pixels.
    rig.setWord(L::kGrenades, 0);
    compose();
    expectIcon(kArmourIcon, 221, 57);
    EXPECT_EQ(at(223, 74), 0u) << "row 72 is empty";

    rig.setWord(L::kSeismicCharges, 4);  // other weapons count seismic charges
    ASSERT_TRUE(rig.weapons.selectWeapon(kPistol));
    // The armour is still 40 from the first setHealth, so the seismic charges push it down again.
    compose();
    expectIcon(kSeismicIcon, 221, 57);
    expectIcon(kArmourIcon, 221, 72);
}

TEST_F(StatusPanelTest, ThreeFixedStatesShowTheirPiecesPixelForPixel) {
    // Equal heights of 10 make every lit bar fill rows 37 to 46, the range checked at the end of
    // each state.
    for (int i = 0; i < 10; ++i) rig.setWord(L::kOverHundredBars + 2 * i, 10);
    struct State {
        const char* name;
        std::uint32_t weapon;
        std::uint16_t rounds, clips, health, armour, grenades, seismic;
        bool acid;
    } states[] = {
        {"level start", kPistol, 15, 2, 100, 0, 0, 0, false},
        {"carbine with grenades and armour", kCarbine, 57, 2, 150, 40, 3, 0, false},
        {"autogun, acid, seismic charges", kAutogun, 5, 0, 37, 0, 0, 2, true},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        rig.own(0xFF);
        if (s.weapon != rig.weapons.weapon) {
            ASSERT_TRUE(rig.weapons.selectWeapon(s.weapon));
        }
        rig.setWord(kWeaponTable[s.weapon].roundsWord, s.rounds);
        if (kWeaponTable[s.weapon].clipsWord) rig.setWord(kWeaponTable[s.weapon].clipsWord, s.clips);
        rig.weapons.refreshRounds();
        setHealth(s.health, s.armour);
        rig.setWord(L::kGrenades, s.grenades);
        rig.setWord(L::kSeismicCharges, s.seismic);
        rig.setWord(L::kAcidTimer, s.acid ? 1 : 0);
        compose();

        // A pistol clip holds 15 rounds and those of the other two weapons 100, so the level start
        // shows 15 + 2 * 15 = 45.
        const std::uint32_t clipRounds = s.weapon == kPistol ? 15u * s.clips : 100u * s.clips;
        expectCounter(kAmmoDigits, s.rounds + clipRounds, 18, 217, kBlack);
        expectCounter(kHealthDigits, s.health, 221, 22, kBlack);
        // Bars: slots lit in their colour, then the bar piece over them.
        for (int k = 0; k < drawnWidth(kAmmoBar); ++k) {
            const std::uint32_t c = pieceColour(kAmmoBar, k, 0);
            EXPECT_EQ(at(14 + k, 211), c) << "ammunition bar top row " << k;
        }
        const std::uint32_t ammoLit = std::min<std::uint32_t>(s.rounds, 22);
        for (std::uint32_t slot = 0; slot < 22; ++slot) {
            EXPECT_EQ(at(14 + 1 + 3 * slot, 211 + 3), slot < ammoLit ? kGreen : kBlack) << "ammunition slot " << slot;
        }
        // 37 health gives 740 / 100 = 7 slots, and 150 would give 30 but is cut to 20.
        const std::uint32_t healthLit = std::min<std::uint32_t>(s.health * 20 / 100, 20);
        // The health counter covers part of the bar; read the slots in their top row.
        for (std::uint32_t slot = 0; slot < 20; ++slot) {
            EXPECT_EQ(at(215 + 2 + 3 * slot, 19 + 1), slot < healthLit ? (s.acid ? kRed : kGreen) : kBlack)
                << "health slot " << slot;
        }
        // Only the carbine shows grenades; with the pistol and the autogun the same row counts
        // seismic charges.
        const std::uint16_t explosives = s.weapon == kCarbine ? s.grenades : s.seismic;
        if (explosives) {
            expectIcon(s.weapon == kCarbine ? kGrenadeIcon : kSeismicIcon, 221, 57);
            // The last argument is 0 because these counters lie on undrawn picture, unlike the
            // ammunition and health counters, which have black behind their see-through pixels.
            expectCounter(kAmmoDigits, explosives, 281, 57, 0);
        }
        if (s.armour) {
            const int row = explosives ? 72 : 57;
            expectIcon(kArmourIcon, 221, row);
            expectCounter(kAmmoDigits, s.armour, 281, row, 0);
        }
        // 150 gives 50 / 10 = 5 bars. The test for more than 100 must come first, since the
        // subtraction is unsigned and would wrap to a huge number for 37.
        const std::uint32_t extra = s.health > 100 ? (std::min<std::uint32_t>(s.health, 200) - 100) / 10 : 0;
        for (std::uint32_t i = 0; i < 10; ++i) {
            for (int row = 37; row <= 46; ++row) {
                EXPECT_EQ(at(266 + 4 * i, row), i < extra ? kExtraBar : kBlack) << "bar " << i << " row " << row;
            }
        }
        // The opaque count kept with the panel must agree with a fresh count over the picture;
        // opaque means not 0.
        EXPECT_EQ(rig.weapons.panelOpaquePixels,
                  static_cast<std::uint32_t>(std::count_if(panel->pixels.begin(), panel->pixels.end(),
                                                           [](std::uint32_t p) { return p != 0; })));
    }
}

TEST(StatusPanel8Bit, PiecesAreDrawnWholeFromTheTextureSet) {
    fixtures::WeaponsRig rig;
    // The 8-bit bundle has to be in the root before the load below, which reads the panel graphics
    // from there.
    rig.root.write("GameData/PS1/CD/LANGUAGE/PNL0GFXU.BND", fixtures::panelBundle8());
    rig.weapons.loadPanelGraphics(rig.image, rig.root.path(), false);
    rig.setWord(kWeaponTable[kPistol].roundsWord, 7);
    rig.weapons.refreshRounds();
    rig.setWord(L::kArmour, 0);
    const SpriteImage& panel = rig.weapons.composeStatusPanel();
    const auto& l = panelLayout();
    // The ammunition counter 0, 3, 7 (7 rounds, 2 clips of 15): 6-pixel pieces advancing by 5,
    // so each digit's last column lies under the next digit's first.
    const std::uint32_t digits[3] = {0, 3, 7};
    for (int i = 0; i < 3; ++i) {
        const auto& rect = l.rects[39 + digits[i]];
        for (int r = 0; r < 8; ++r) {
            // The first two digits are compared over 5 columns and the last over all 6, because
            // only the last one has no neighbour over its sixth column.
            for (int k = 0; k < (i == 2 ? 6 : 5); ++k) {
                const std::uint8_t m = l.page[(rect.y + r) * 256 + rect.x + k];
                // Every texel is compared through the palette, with no index skipped as
                // see-through.
                ASSERT_EQ(panel.pixels[(217 + r) * 320 + 18 + 5 * i + k], textureColour(l.colours[m]))
                    << "digit " << i << " at " << k << "," << r;
            }
        }
    }
}

TEST(StatusPanelLoad, ABundleWithoutItsFirstPageAndPaletteFails) {
    fixtures::TempRoot root;
    original::MappedGameData data;
    fixtures::WeaponArmoury armoury(data.view(), root);
    root.write("GameData/PS1/CD/LANGUAGE/PNL0GFXU.BND", fixtures::panelBundleNumbered("01"));
    // The second bundle is supplied, so the failure can only come from the first one's numbering.
    root.write("GameData/PS1/CD/GFX/PANELGFX.BND", fixtures::trackerBundle());
    KelvarinWeapons weapons;
    try {
        weapons.loadPanelGraphics(data.view(), root.path(), false);
        // Reached only when the load returns normally, which would mean that the absent first page
        // went unnoticed.
        ADD_FAILURE() << "no TP00";
    } catch (const std::out_of_range& e) {
        // This is the text of the exception std::map::at throws for an absent key; its wording,
        // double space included, comes from the standard library.
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
    EXPECT_TRUE(weapons.panelImage.pixels.empty()) << "nothing kept";
}

TEST(StatusPanelLoad, TheAlternativeSetReadsItsOwnBundles) {
    fixtures::TempRoot root;
    original::MappedGameData data;
    fixtures::WeaponArmoury armoury(data.view(), root);
    root.write("GameData/PS1/CD/LANGUAGE/PNL1GFXU.BND", fixtures::panelBundle());
    root.write("GameData/PS1/CD/GFX/PANEL3GF.BND", fixtures::trackerBundle());
    KelvarinWeapons weapons;
    weapons.loadPanelGraphics(data.view(), root.path(), true);
    // 202 rectangles are numbered 0 to 201, which makes the grenade icon the last piece.
    EXPECT_EQ(weapons.panelTextures.rectangles.size(), 202u);
    // Only the alternative pair of bundles was written here, so asking for the normal set must
    // fail as a missing asset. That shows the flag really chooses between the file names.
    EXPECT_NE(errorOf([&] { weapons.loadPanelGraphics(data.view(), root.path(), false); }).find("Missing asset"),
              std::string::npos);
}

}  // namespace
}  // namespace morvath
