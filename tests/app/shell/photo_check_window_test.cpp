// The photo checks' messages reach the game's own window procedure: photo mode's keys and the
// depth-of-field slider act as in play, and the slider lies where the check computes it.

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/check_window_procedure.h"
#include "checks/photo/photo_checks.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;

// Sets up the state in which photo mode takes the input: a game in progress, the menu closed and
// photo mode active. Tests bring their own window, since one of them needs a window that was never
// created.
struct CheckWindowRig {
    plat::FakeDisplays displays;
    Scene scene;

    // The procedure works on this rig's scene and displays, so it must not be used after the rig
    // is gone.
    std::unique_ptr<checks::CheckWindowProcedure> procedure(plat::Window& window) {
        return makeCheckWindowProcedure(scene, window, displays);
    }

    CheckWindowRig() {
        scene.menu.menuOpen = false;
        scene.menu.gameInProgress = true;
        scene.photo.active = true;
    }
};

TEST(PhotoCheckWindow, PhotoModesKeysActAsInPlayWithNoWindow) {
    CheckWindowRig rig;
    plat::FakeWindow noWindow;
    const std::unique_ptr<checks::CheckWindowProcedure> procedure = rig.procedure(noWindow);
    // Starts one below the last filter, so two presses show both the step from 5 to 6 and the wrap
    // to 0.
    rig.scene.photo.filter = 5;
    procedure->handle(plat::Event::keyDown(vk::letter('F')));
    EXPECT_EQ(rig.scene.photo.filter, 6u);
    procedure->handle(plat::Event::keyDown(vk::letter('F')));
    EXPECT_EQ(rig.scene.photo.filter, 0u) << "seven filters, wrapping after the thermal palette";
    procedure->handle(plat::Event::keyDown(vk::kComma));
    EXPECT_EQ(rig.scene.photo.dofPercent, 0u) << "comma at 0 stays 0";
    // Twenty-one presses must be enough to climb from 0 to 100, and the value must not pass 100.
    for (int i = 0; i < 21; ++i) procedure->handle(plat::Event::keyDown(vk::kSlash));
    EXPECT_EQ(rig.scene.photo.dofPercent, 100u) << "slash at 100 stays 100";
}

TEST(PhotoCheckWindow, TheSliderFollowsTheMouseWhereTheCheckComputesIt) {
    CheckWindowRig rig;
    plat::FakeWindow window;
    ASSERT_TRUE(window.create(L"DOF slider check", 1084, 661, true));
    const std::unique_ptr<checks::CheckWindowProcedure> procedure = rig.procedure(window);
    rig.scene.photo.sliderMode = true;
    // Computed for the same 1084 x 661 the window was created with; another size would put the
    // click points off the slider.
    const checks::DofSliderGeometry g = checks::dofSliderGeometry(1084, 661);

    // The press has to come first: it sets 50 at the click point and starts the drag that the
    // moves below continue.
    procedure->handle(plat::Event::buttonDown(vk::kLeftButton, g.clickX, g.clickY));
    EXPECT_EQ(rig.scene.photo.dofPercent, 50u);
    EXPECT_TRUE(rig.scene.photo.sliderDragging);
    procedure->handle(plat::Event::mouseMove(g.endX, g.clickY));
    EXPECT_EQ(rig.scene.photo.dofPercent, 100u) << "the track ends at 14 + R";
    // A drag goes on outside the window, where x is negative, and the value is held at the end of
    // its range.
    procedure->handle(plat::Event::mouseMove(-40, g.clickY));
    EXPECT_EQ(rig.scene.photo.dofPercent, 0u) << "beyond the start: 0";
    procedure->handle(plat::Event::mouseMove(g.endX + 300, g.clickY));
    EXPECT_EQ(rig.scene.photo.dofPercent, 100u) << "beyond the end: 100";
    procedure->handle(plat::Event::buttonUp(vk::kLeftButton, g.endX, g.clickY));
    EXPECT_FALSE(rig.scene.photo.sliderDragging);
    EXPECT_FALSE(window.dragging) << "the pointer is released";
}

}  // namespace
}  // namespace morvath::app
