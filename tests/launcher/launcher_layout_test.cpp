/*
 * Checks the rectangles that the launcher window's controls get for a client size, as x, y, width
 * and height. One test pins them at 900 by 460, one the lower limit of the status box's height,
 * and one the gaps between neighbours at the minimum size.
 */
#include <gtest/gtest.h>

#include "launcher/launcher_layout.h"

namespace morvath::launcher {
namespace {

TEST(LauncherLayout, ControlsSitAtTheirPlacesForTheClientSize) {
    const LauncherLayout layout = layoutFor(900, 460);
    EXPECT_EQ(layout.discButton, (ControlRect{32, 150, 220, 44}));
    EXPECT_EQ(layout.rendererBox, (ControlRect{268, 158, 150, 200}));
    EXPECT_EQ(layout.playButton, (ControlRect{434, 150, 140, 44}));
    EXPECT_EQ(layout.openLogsButton, (ControlRect{616, 150, 130, 44}));
    EXPECT_EQ(layout.readmeButton, (ControlRect{758, 150, 110, 44}));
    // Width 836 is 900 less a margin of 32 on both sides.
    EXPECT_EQ(layout.progressBar, (ControlRect{32, 214, 836, 16}));
    EXPECT_EQ(layout.statusBox, (ControlRect{32, 246, 836, 160}));
    EXPECT_EQ(layout.footer, (ControlRect{32, 420, 836, 30}));
}

TEST(LauncherLayout, TheStatusBoxKeepsSixtyPixelsInShortWindows) {
    struct Case {
        int height;
        // The box gets the window height less 300, but at least 60: 361 gives 61, while 300 gives
        // 60 instead of 0.
        int boxHeight;
    } cases[] = {{300, 60}, {360, 60}, {361, 61}, {420, 120}, {800, 500}};
    for (const Case& c : cases) EXPECT_EQ(layoutFor(900, c.height).statusBox.height, c.boxHeight) << c.height;
}

TEST(LauncherLayout, AtTheSmallestWindowNothingOverlaps) {
    const LauncherLayout layout = layoutFor(kMinimumWidth, kMinimumHeight);
    EXPECT_LT(layout.playButton.right(), layout.openLogsButton.x);
    EXPECT_LT(layout.rendererBox.right(), layout.playButton.x);
    EXPECT_LT(layout.openLogsButton.right(), layout.readmeButton.x);
    EXPECT_LE(layout.readmeButton.right(), kMinimumWidth - 32);
    EXPECT_LT(layout.requirement.bottom(), layout.discButton.y);
    EXPECT_LT(layout.statusBox.bottom(), layout.footer.y) << "the footer stays clear of the status box";
}

}  // namespace
}  // namespace morvath::launcher
