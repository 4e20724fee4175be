/*
 * Checks the screen fade in two halves: the brightness that fadeLevel works out from the scene's
 * counters, and the darkening that drawFade then applies to a canvas. Brightness runs from 255, no
 * fade, down to 0, black. Three counters can drive it, and the table sets them one at a time, plus
 * once with two running together, to pin both the curves and the precedence.
 */
#include "frame/hud/fade.h"

#include <gtest/gtest.h>

#include "hud_rig.h"

namespace morvath {
namespace {

TEST(HudFade, LevelFollowsTheExitFadeThenTheTransitionThenTheSurvivalStart) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*set)(Scene&);
        // Fractions are cut off. A transition with 10 of 25 ticks left gives 255 * 15 / 25 = 153,
        // and a Survival start with 12 of 24 left gives 127.5, hence 127. The exit fade is uneven:
        // steps 2 to 6 lose 11, 20, 27, 32 and 33.
        std::uint32_t level;
    } cases[] = {
        {"nothing running", [](Scene&) {}, 255},
        {"exit fade, step 0", [](Scene& s) { s.exitFadeActive = true; }, 255},
        {"exit fade, step 1", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 1; }, 255},
        {"exit fade, step 2", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 2; }, 244},
        {"exit fade, step 3", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 3; }, 224},
        {"exit fade, step 4", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 4; }, 197},
        {"exit fade, step 5", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 5; }, 165},
        {"exit fade, step 6", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 6; }, 132},
        {"exit fade, step 14", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 14; }, 2},
        {"exit fade, step 15", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 15; }, 0},
        {"exit fade, long after", [](Scene& s) { s.exitFadeActive = true, s.exitFadeCounter = 400; }, 0},
        {"the exit fade wins over the others", [](Scene& s) {
             // The transition counter alone would give 0 here, so 244 can only come from the exit
             // fade.
             s.exitFadeActive = true, s.exitFadeCounter = 2;
             s.fadeInCounter = 25;
         }, 244},
        {"transition, first tick", [](Scene& s) { s.fadeInCounter = 25; }, 0},
        {"transition, half way", [](Scene& s) { s.fadeInCounter = 10; }, 153},
        {"transition, last tick", [](Scene& s) { s.fadeInCounter = 1; }, 244},
        {"a transition counter past its length is no fade", [](Scene& s) { s.fadeInCounter = 26; }, 255},
        {"Survival start, black", [](Scene& s) { s.survival.startFade = 79; }, 0},
        {"Survival start, 25 left", [](Scene& s) { s.survival.startFade = 25; }, 0},
        {"Survival start, 24 left", [](Scene& s) { s.survival.startFade = 24; }, 0},
        {"Survival start, 12 left", [](Scene& s) { s.survival.startFade = 12; }, 127},
        {"Survival start, 1 left", [](Scene& s) { s.survival.startFade = 1; }, 244},
    };
    for (const Case& c : cases) {
        Scene scene;
        c.set(scene);
        EXPECT_EQ(fadeLevel(scene), c.level) << c.name;
    }
}

TEST(HudFade, SoftwarePathDarkensTheWholeTarget) {
    Scene scene;
    Canvas target(8, 4);
    target.clear(0x00C86432);  // (200, 100, 50)
    drawFade(target, scene);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(target.pixel(7, y), 0x00C86432u) << "no fade, nothing drawn";

    scene.exitFadeActive = true;
    scene.exitFadeCounter = 6;  // brightness 132: black at alpha 123
    drawFade(target, scene);
    // Black at alpha 123 leaves 132/255 of each channel, rounded to nearest by the added 127: 200,
    // 100 and 50 become 104, 52 and 26.
    const auto channel = [](std::uint32_t c) { return (c * 132 + 127) / 255; };
    const std::uint32_t faded = channel(200) << 16 | channel(100) << 8 | channel(50);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) ASSERT_EQ(target.pixel(x, y) & 0xFFFFFF, faded) << x << "," << y;
    }
}

}  // namespace
}  // namespace morvath
