/*
 * Checks the motion tracker's picture, sweep, sounds and enemy blips against values the tests work
 * out themselves. The frame tests rebuild the expected pixels from the fixture's bundle layout.
 * The cycle and sound tests drive one weapons object with tick and then takeTrackerSound, once per
 * tick. The blip tests load no panel graphics: they write enemy records into a memory image and
 * hand their addresses to trackerBlips.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/error_of.h"
#include "original/enemies/enemy_record.h"
#include "fixtures/weapons_rig.h"
#include "world/assets/texture_set.h"

namespace morvath {
namespace {

using fixtures::trackerLayout;
using testing::errorOf;
using fixtures::WeaponsRig;
using E = original::EnemyRecordLayout;

// The scope pixel the tracker bundle gives at page (x, y): half brightness, alpha 128; 0 where
// the page value's colour is transparent.
std::uint32_t scopePixel(int x, int y) {
    const std::uint16_t colour = trackerLayout().colours[fixtures::TrackerLayout::value(x, y)];
    const std::uint32_t p = textureColour(colour);
    if ((p >> 24) == 0) return 0;
    // The shift halves the colour channels at once, and the mask drops the bit each one would pass
    // to its lower neighbour: 0xFFFFFFFF gives 0x7F7F7F, then 0x807F7F7F with the alpha.
    return ((p >> 1) & 0x7F7F7F) | 0x80000000;
}

TEST(MotionTrackerFrames, FourMirroredQuartersInsideTheBorder) {
    WeaponsRig rig;
    const auto& border = trackerLayout().rects[203];
    for (std::uint32_t i = 0; i < 8; ++i) {
        const auto& frame = rig.weapons.trackerFrames[i];
        ASSERT_EQ(frame.width, 82u);
        ASSERT_EQ(frame.height, 74u);
        EXPECT_EQ(frame.x, 223);
        EXPECT_EQ(frame.y, 155);
        const auto& q = trackerLayout().rects[205 + i];
        const auto px = [&](int column, int row) { return frame.pixels[row * 82 + column]; };
        for (int column = 0; column < 82; ++column) {
            for (int row = 0; row < 5; ++row) {
                // The top border is the bottom one upside down: row 0 takes source row 4, while
                // row 69 takes source row 0.
                ASSERT_EQ(px(column, row), scopePixel(border.x + column, border.y + 4 - row)) << i;
                ASSERT_EQ(px(column, 69 + row), scopePixel(border.x + column, border.y + row)) << i;
            }
        }
        for (int row = 5; row <= 68; ++row) {
            EXPECT_EQ(px(0, row), 0u);
            EXPECT_EQ(px(81, row), 0u);
            // The 40 by 32 quarter is mirrored without a shared middle line: rows 36 and 37 both
            // read q.y + 31, and columns 40 and 41 both read q.x + 39.
            const int y = row <= 36 ? q.y + row - 5 : q.y + 68 - row;
            for (int column = 1; column <= 80; ++column) {
                const int x = column <= 40 ? q.x + column - 1 : q.x + 80 - column;
                ASSERT_EQ(px(column, row), scopePixel(x, y)) << "frame " << i << " at " << column << "," << row;
            }
        }
    }
}

TEST(MotionTrackerFrames, TooFewRectanglesFail) {
    // Frame 7 reads rectangle 205 + 7 = 212, so 213 entries are needed. A count of 203 already
    // lacks the border at index 203; 212 lacks just the last frame.
    for (const std::size_t count : {203u, 212u}) {
        fixtures::TempRoot root;
        original::MappedGameData data;
        fixtures::WeaponArmoury armoury(data.view(), root);
        root.write("GameData/PS1/CD/LANGUAGE/PNL0GFXU.BND", fixtures::panelBundle());
        root.write("GameData/PS1/CD/GFX/PANELGFX.BND", fixtures::trackerBundle(count));
        KelvarinWeapons weapons;
        EXPECT_EQ(errorOf([&] { weapons.loadPanelGraphics(data.view(), root.path(), false); }),
                  "Missing original motion tracker descriptor")
            << count;
    }
}

TEST(MotionTrackerCycle, NinetySixTicksWithStepZeroLasting68) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    std::vector<std::uint32_t> steps;
    int clicks = 0;
    for (int t = 0; t < 96 * 3; ++t) {
        w.tick(false);
        steps.push_back(w.trackerStep);
        if (w.takeTrackerSound(0) == KelvarinWeapons::kTrackerClickSound) ++clicks;
    }
    // From the first wrap on, the pattern repeats every 96 ticks.
    const auto wrap = std::find(steps.begin() + 1, steps.end(), 0u) - steps.begin();
    // The comparison reads up to index wrap + 191, which must lie within the 288 recorded steps.
    ASSERT_LT(wrap + 192, static_cast<long>(steps.size()));
    int zero = 0;
    for (int t = 0; t < 96; ++t) {
        EXPECT_EQ(steps[wrap + t], steps[wrap + 96 + t]) << t;
        zero += steps[wrap + t] == 0;
    }
    // Step 0 for 68 ticks plus seven steps of 4 ticks make up the 96.
    EXPECT_EQ(zero, 68);
    for (std::uint32_t s = 1; s < 8; ++s) EXPECT_EQ(std::count(steps.begin() + wrap, steps.begin() + wrap + 96, s), 4) << s;
    EXPECT_EQ(clicks, 3) << "one sweep click per wrap";
}

TEST(MotionTrackerSound, ABlipInViewPingsEveryTickAndDropsTheClick) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    for (int t = 0; t < 200; ++t) {
        w.tick(false);
        EXPECT_EQ(w.takeTrackerSound(1), KelvarinWeapons::kTrackerPingSound) << t;
    }
    // The 200 ticks span two full cycles, and no tick follows the last ping, so a click left
    // pending would come out here.
    EXPECT_EQ(w.takeTrackerSound(0), -1) << "the click of a wrap with a ping is dropped";
}

class TrackerBlipsTest : public ::testing::Test {
protected:
    original::MappedGameData data;
    original::PlayerControlMemory image = data.view();
    KelvarinWeapons weapons;

    // Fills the record in pool slot index and returns its address. Using the same index again
    // overwrites these fields, which lets the case table reuse slot 0.
    std::uint32_t enemy(std::uint32_t index, std::int16_t x, std::int16_t z, std::uint8_t kind = 4,
                        std::uint8_t state = 5, std::int16_t vx = 3) {
        const std::uint32_t e = original::layout::kEnemyPool + index * E::kSize;
        image.write16(e + E::kX, static_cast<std::uint16_t>(x));
        image.write16(e + E::kZ, static_cast<std::uint16_t>(z));
        image.write8(e + E::kKind, kind);
        image.write8(e + E::kAiState, state);
        image.write16(e + E::kVelocityX, static_cast<std::uint16_t>(vx));
        return e;
    }
};

TEST_F(TrackerBlipsTest, RangeAndKindDecideWhichEnemiesShow) {
    struct Case {
        const char* name;
        std::int16_t dx, dz;
        std::uint8_t kind, state;
        std::int16_t vx;
        bool shown;
    } cases[] = {
        {"12288 away on x shows", -12288, 0, 4, 5, 3, true},
        {"12289 away does not", -12289, 0, 4, 5, 3, false},
        {"12289 away on z does not", 0, 12289, 4, 5, 3, false},
        {"kind 0", 100, 100, 0, 5, 3, false},
        {"hazard kind 16", 100, 100, 16, 5, 3, false},
        {"state 7 (dying)", 100, 100, 4, 7, 3, false},
        {"standing enemy in state 2", 100, 100, 4, 2, 0, false},
        {"still enemy in state 3", 100, 100, 4, 3, 0, true},
        {"standing COLONIST shows", 100, 100, 10, 2, 0, true},
        {"COLONIST in state 4", 100, 100, 10, 4, 3, false},
    };
    for (const auto& c : cases) {
        // The offsets are player minus enemy, so dx -12288 puts the enemy at 1000 + 12288 = 13288.
        const auto e = enemy(0, static_cast<std::int16_t>(1000 - c.dx), static_cast<std::int16_t>(-500 - c.dz), c.kind,
                             c.state, c.vx);
        const auto blips = weapons.trackerBlips(image, {e}, 1000, 0, -500, 0);
        EXPECT_EQ(blips.size(), c.shown ? 1u : 0u) << c.name;
    }
}

TEST_F(TrackerBlipsTest, BlipsAreTurnedByTheYawInTrackerUnits) {
    const auto e = enemy(0, 0, -512);  // dx 0, dz 512 from the player at the origin
    struct Case {
        std::int32_t yaw;
        double x, y;
    } cases[] = {{0, 0.0, 2.0}, {1024, 2.0, 0.0}, {2048, 0.0, -2.0}, {512, std::sqrt(2.0), std::sqrt(2.0)}};
    // A full turn is 4096 and one tracker unit is 256 world units, so dz 512 gives 2. Yaw 1024
    // turns (0, 2) into (2, 0), and 512 splits it into equal parts of sqrt(2).
    for (const auto& c : cases) {
        const auto blips = weapons.trackerBlips(image, {e}, 0, 0, 0, c.yaw);
        ASSERT_EQ(blips.size(), 1u);
        EXPECT_NEAR(blips[0].x, c.x, 1e-9) << c.yaw;
        EXPECT_NEAR(blips[0].y, c.y, 1e-9) << c.yaw;
    }
}

}  // namespace
}  // namespace morvath
