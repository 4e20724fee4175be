// The controller prompts check's input switching on the game's own window procedure (the
// program's check window over the fake window): the pad hints stay for a key the pad sent and go
// for a real key or a mouse move, and the check fails on a window procedure that gets it wrong.

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/check_window_procedure.h"
#include "checks/devices/controller_checks.h"
#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "fixtures/temp_root.h"
#include "frontend/menu_navigation.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"

namespace morvath::app {
namespace {

using checks::CheckWindowProcedure;

struct HintRig {
    // The comma expression writes the game data into root before started is built from that same
    // root. It relies on root being declared above started, since members are initialised in
    // declaration order whatever the initialiser list says.
    HintRig() : started((fixtures::writeGameData(root), root)) {
        window.create(L"Morvath", 1280, 800, true);
        openMain(menu(), false);
        menu().padInputActive = true;
    }
    Menu& menu() { return started.scene->menu; }
    // Each call builds a new procedure over this rig's own scene, window and displays, so the rig
    // has to stay alive as long as the procedure is used.
    std::unique_ptr<CheckWindowProcedure> procedure() { return makeCheckWindowProcedure(*started.scene, window, displays); }

    fixtures::TempRoot root;
    fixtures::StartedScene started;
    plat::FakeWindow window;
    plat::FakeDisplays displays;
};

// The game's procedure with one way of losing track of the input device.
class FaultyHints final : public CheckWindowProcedure {
public:
    // Each value breaks one rule: SyntheticIgnored drops the mark for pad-made keys, and the other
    // two undo the switch to keyboard hints after a key press or a mouse move.
    enum class Fault { SyntheticIgnored, KeysKeepHints, MouseKeepsHints };
    FaultyHints(std::unique_ptr<CheckWindowProcedure> real, Menu& menu, Fault fault)
        : real_(std::move(real)), menu_(menu), fault_(fault) {}
    void handle(const plat::Event& event) override {
        // Read before the real procedure runs, because that call may clear the flag. With
        // KeysKeepHints and hints on, a key press goes true, false in the real procedure, then
        // back to true here; key releases pass through unchanged.
        const bool hints = menu_.padInputActive;
        real_->handle(event);
        if (fault_ == Fault::KeysKeepHints && event.kind == plat::EventKind::KeyDown) menu_.padInputActive = hints;
        if (fault_ == Fault::MouseKeepsHints && event.kind == plat::EventKind::MouseMove) menu_.padInputActive = hints;
    }
    void applyDisplayMode() override { real_->applyDisplayMode(); }
    std::vector<plat::MonitorInfo> listMonitors() override { return real_->listMonitors(); }
    void setSyntheticKeyInput(bool synthetic) override {
        // With the call swallowed, the real procedure takes a pad-made key for a real one and
        // turns the hints off.
        if (fault_ != Fault::SyntheticIgnored) real_->setSyntheticKeyInput(synthetic);
    }

private:
    std::unique_ptr<CheckWindowProcedure> real_;
    Menu& menu_;
    Fault fault_;
};

TEST(ControllerHints, TheGamesWindowProcedureSwitchesHintsByInputDevice) {
    HintRig rig;
    EXPECT_EQ(testing::errorOf([&] { checks::checkInputSwitching(*rig.procedure(), rig.menu()); }), "(no error)");

    struct Case {
        FaultyHints::Fault fault;
        const char* sentence;
    } cases[] = {
        {FaultyHints::Fault::SyntheticIgnored, "Controller-generated key changed input hints"},
        {FaultyHints::Fault::KeysKeepHints, "Keyboard did not restore keyboard hints"},
        {FaultyHints::Fault::MouseKeepsHints, "Mouse did not restore keyboard hints"},
    };
    for (const Case& c : cases) {
        // A new rig for each fault keeps menu and window state from one case out of the next. It
        // is declared before the procedure, which holds a reference to its menu and so must be
        // destroyed first.
        HintRig faulty;
        FaultyHints procedure(faulty.procedure(), faulty.menu(), c.fault);
        EXPECT_EQ(testing::errorOf([&] { checks::checkInputSwitching(procedure, faulty.menu()); }), c.sentence);
    }
}

TEST(ControllerHints, AnyRealKeyTurnsThePadHintsOffButAMouseThatStaysPutDoesNot) {
    HintRig rig;
    const auto procedure = rig.procedure();
    for (const std::uint32_t key : {120u, 65u, 13u, 40u}) {
        // Set again in each round, as the real key press of the round before has left it false.
        rig.menu().padInputActive = true;
        procedure->setSyntheticKeyInput(true);
        procedure->handle(plat::Event::keyDown(key));
        // The mark stays on until it is cleared, so without this the second press of the same key
        // would also count as pad-made.
        procedure->setSyntheticKeyInput(false);
        EXPECT_TRUE(rig.menu().padInputActive) << "pad-made key " << key;
        procedure->handle(plat::Event::keyDown(key));
        EXPECT_FALSE(rig.menu().padInputActive) << "real key " << key;
        procedure->handle(plat::Event::keyUp(key));
        // Reopens the main screen, so whatever this key did in the menu does not carry over to the
        // next key.
        openMain(rig.menu(), false);
    }
    rig.menu().padInputActive = true;
    procedure->handle(plat::Event::mouseMove(40, 30));
    EXPECT_FALSE(rig.menu().padInputActive) << "the first move always differs";
    rig.menu().padInputActive = true;
    procedure->handle(plat::Event::mouseMove(40, 30));
    EXPECT_TRUE(rig.menu().padInputActive) << "the same position again";
    // The flag is still true from the unmoved event, so no reset is needed; one pixel of change in
    // x, 40 to 41, is enough to turn the hints off.
    procedure->handle(plat::Event::mouseMove(41, 30));
    EXPECT_FALSE(rig.menu().padInputActive);
}

}  // namespace
}  // namespace morvath::app
