/*
 * Feeds single keys and characters to a Menu and checks what they leave behind: the returned
 * command, the screen and row, the sound, the status text and the number of settings writes.
 * MenuUnderTest supplies the menu with fake slots, clock, history and settings writer, and most
 * tests show a screen, send a key and compare. A key is offered first to whatever is waiting, such
 * as a rebind or a text field, and only then to the rows. Most of the rules are tables of cases,
 * each run on its own fresh menu so that no state leaks between rows.
 */
#include "frontend/input/menu_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "render/controller_buttons.h"
#include "frontend/menu_under_test.h"

namespace morvath {
namespace {

using testing::MenuUnderTest;
using Code = MenuCommandCode;
using Prepare = std::function<void(Menu&)>;
using Check = std::function<void(const Menu&)>;

// Stands in for the setup of cases that need none. The loops call setup without a test, and
// calling an empty std::function would throw.
void nothing(Menu&) {}

// Wrapping is checked from both ends: with three rows, Up from 0 gives 2 and Down from 2 gives 0.
// The old status text must go with the move, as it belonged to the row that was left.
TEST(MenuKeys, RowsWrapOnEveryScreenAndMovesPlayTheMoveSound) {
    struct Case {
        ScreenId screen;
        Prepare setup;
    } cases[] = {
        {"main", nothing},    {"options", nothing},  {"graphics", nothing}, {"controls", nothing},
        {"survival", nothing}, {"scoring-skulls", nothing}, {"pause", nothing},
        {"coop-lobby", [](Menu& m) { m.coopHost = true; }},
    };
    for (const auto& c : cases) {
        MenuUnderTest t;
        // The setup comes before the rows are counted because the list depends on menu state: a
        // host's lobby has three rows, a guest's two.
        c.setup(t.menu);
        t.show(c.screen);
        // The count is taken from the same entries call that supplies the row texts, so the test
        // holds when a screen gains or loses a row.
        const auto count = static_cast<std::uint32_t>(entries(t.menu).size());
        t.menu.statusText = L"old";
        EXPECT_EQ(handleKey(t.menu, MenuKey::Up), Code::None) << c.screen;
        EXPECT_EQ(t.menu.selectedRow, count - 1) << c.screen << ": Up on row 0 selects the last row";
        EXPECT_EQ(t.menu.menuSound, MenuSound::Move) << c.screen;
        EXPECT_TRUE(t.menu.statusText.empty()) << c.screen;
        handleKey(t.menu, MenuKey::Down);
        EXPECT_EQ(t.menu.selectedRow, 0u) << c.screen << ": Down on the last row selects row 0";
    }

    MenuUnderTest t;
    // With a single row the wrapped target is the row already selected. That counts as no move, so
    // there is no sound and the status text survives.
    t.show("mission");
    t.menu.statusText = L"kept";
    handleKey(t.menu, MenuKey::Down);
    EXPECT_EQ(t.menu.selectedRow, 0u);
    EXPECT_EQ(t.menu.menuSound, MenuSound::None) << "a one-row screen does not move";
    EXPECT_EQ(t.menu.statusText, L"kept");
}

// Enter asks for the Select sound whatever comes of it, while Esc asks for it only if the screen
// changes or the menu closes. Keys without an effect must also clear the sound of the key before;
// the checks for None after a Select depend on that.
TEST(MenuKeys, EnterAlwaysAsksForTheSelectSoundAndEscOnlyWhenItLeavesAScreen) {
    MenuUnderTest t;
    t.show("volume", 3);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::None);
    EXPECT_EQ(t.menu.screen, "main") << "Back pops";
    EXPECT_EQ(t.menu.menuSound, MenuSound::Select);

    t.show("mission");
    handleKey(t.menu, MenuKey::Left);
    EXPECT_EQ(t.menu.menuSound, MenuSound::None) << "Left on a Back row does nothing";
    handleKey(t.menu, 'Z');
    EXPECT_EQ(t.menu.menuSound, MenuSound::None);
    handleKey(t.menu, MenuKey::Escape);
    EXPECT_EQ(t.menu.screen, "main");
    EXPECT_EQ(t.menu.menuSound, MenuSound::Select);

    EXPECT_EQ(handleKey(t.menu, MenuKey::Escape), Code::None);
    EXPECT_EQ(t.menu.menuSound, MenuSound::None) << "Esc on main with no game and nothing below";
    EXPECT_TRUE(t.menu.menuOpen);
    EXPECT_EQ(t.menu.screen, "main");

    // There are no runs to browse here, so Enter changes neither screen nor position and still
    // sounds.
    t.show("survival-history", 0);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::None) << "Enter where nothing happens";
    EXPECT_EQ(t.menu.screen, "survival-history");
    EXPECT_EQ(t.menu.menuSound, MenuSound::Select);
}

// Esc on the pause menu does two things at once: it closes the menu and returns Resume so that the
// caller can carry on with the game. The three screens below must be left through one of their own
// rows, so there Esc is swallowed without a sound.
TEST(MenuKeys, EscClosesThePauseMenuOnlyWhereThereIsAGameToReturnTo) {
    MenuUnderTest t;
    openPause(t.menu);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Escape), Code::Resume);
    EXPECT_FALSE(t.menu.menuOpen);
    EXPECT_EQ(t.menu.menuSound, MenuSound::Select);

    for (const char* screen : {"assessment", "coop-results", "coop-lobby"}) {
        MenuUnderTest u;
        openMain(u.menu, true);
        // Written directly instead of shown, so Esc meets these screens right after openMain.
        u.menu.screen = screen;
        // The host flag keeps the rule that ignores a guest's keys from being the reason for the
        // result.
        u.menu.coopHost = true;
        EXPECT_EQ(handleKey(u.menu, MenuKey::Escape), Code::None) << screen;
        EXPECT_EQ(u.menu.screen, screen) << screen;
        EXPECT_TRUE(u.menu.menuOpen) << screen;
        EXPECT_EQ(u.menu.menuSound, MenuSound::None) << screen;
    }
}

// Keeps every key on one action only: the new key goes to the waiting action, and its former
// holder gets the old key in exchange. Fire holds 32 (Space) and Forward holds W, so pressing W
// leaves Fire on W and Forward on Space. No action ends up without a key.
TEST(MenuKeys, RebindingAKeySwapsWithTheActionThatHeldIt) {
    MenuUnderTest t;
    t.show("controls", KeyAction::Fire);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::None);
    EXPECT_EQ(t.menu.keyRebindAction, static_cast<std::int32_t>(KeyAction::Fire));
    EXPECT_EQ(t.menu.statusText, L"Press a key or mouse button. Esc cancels.");

    EXPECT_EQ(handleKey(t.menu, 'W'), Code::SettingsChanged);
    EXPECT_EQ(t.menu.keyBindings[KeyAction::Fire], static_cast<std::uint32_t>('W'));
    EXPECT_EQ(t.menu.keyBindings[KeyAction::Forward], 32u) << "Forward takes Fire's old key";
    EXPECT_EQ(t.menu.keyRebindAction, -1);
    EXPECT_TRUE(t.menu.statusText.empty());
    EXPECT_EQ(t.menu.menuSound, MenuSound::Select);
    // One swap changes two bindings but is written once. The cancelled attempt further down must
    // leave this count at 1, although it returns the same command as a change.
    EXPECT_EQ(t.saves, 1);
    EXPECT_EQ(entries(t.menu)[KeyAction::Forward], L"Forward: Space");

    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Escape), Code::SettingsChanged) << "Esc binds nothing but still returns 11";
    EXPECT_EQ(t.menu.menuSound, MenuSound::Select);
    EXPECT_EQ(t.menu.keyBindings[KeyAction::Fire], static_cast<std::uint32_t>('W'));
    EXPECT_EQ(t.menu.screen, "controls");
    EXPECT_EQ(t.saves, 1);

    // Arrows and Enter are bound like any key while a binding waits.
    handleKey(t.menu, MenuKey::Enter);
    // Up is normally a move, so this shows that a waiting binding takes the key first: the row
    // stays on Fire and the arrow becomes its key.
    handleKey(t.menu, MenuKey::Up);
    EXPECT_EQ(t.menu.keyBindings[KeyAction::Fire], static_cast<std::uint32_t>(MenuKey::Up));
    EXPECT_EQ(t.menu.selectedRow, KeyAction::Fire);
}

// The codes run 0 to 4, 6 to 20, then 32 and 33, and stepping goes by place in that list, not by
// adding one. So 4 is followed by 6, 20 by 32, and 33 by 0. A stored code that is not in the list
// counts as the first place, which makes Right give 1 and Left wrap to 33.
TEST(MenuKeys, LeftAndRightStepAPadBindingThroughItsCodesSwappingWithTheHolder) {
    struct Case {
        const char* name;
        std::uint32_t action;
        std::uint32_t start;
        std::uint32_t key;
        std::uint32_t expected;
        // The holder receives the start code as it is, even one that is not in the list: when
        // Pause steps left from 5 to 33, Fire is left with 5.
        std::int32_t swappedAction;  // the action that held `expected` and takes `start`, -1 none
    } cases[] = {
        {"33 and Left give 32", PadAction::Fire, 33, MenuKey::Left, 32, PadAction::Grenade},
        {"33 and Right wrap to 0", PadAction::Fire, 33, MenuKey::Right, 0, -1},
        {"5 is not in the list: Right gives 1", PadAction::Pause, 5, MenuKey::Right, 1, -1},
        {"5 is not in the list: Left gives 33", PadAction::Pause, 5, MenuKey::Left, 33, PadAction::Fire},
        {"4 and Right skip the guide button", PadAction::Pause, 4, MenuKey::Right, 6, -1},
        {"20 and Right skip 21..25", PadAction::Pause, 20, MenuKey::Right, 32, PadAction::Grenade},
        {"9 and Right take the shoulder of Next weapon", PadAction::PreviousWeapon, 9, MenuKey::Right, 10,
         PadAction::NextWeapon},
    };
    for (const auto& c : cases) {
        MenuUnderTest t;
        // Set before the screen is shown and without a swap, so the other actions keep their
        // default codes and the expected holder is known.
        t.menu.padBindings[c.action] = c.start;
        t.show("controller-bindings", c.action);
        EXPECT_EQ(handleKey(t.menu, c.key), Code::SettingsChanged) << c.name;
        EXPECT_EQ(t.menu.padBindings[c.action], c.expected) << c.name;
        if (c.swappedAction >= 0) {
            EXPECT_EQ(t.menu.padBindings[c.swappedAction], c.start) << c.name;
        }
        EXPECT_EQ(t.menu.padRebindAction, -1) << c.name;
        EXPECT_EQ(t.menu.statusText, L"Button assigned") << c.name;
        EXPECT_EQ(t.menu.menuSound, MenuSound::Move) << c.name;
        EXPECT_EQ(t.saves, 1) << c.name;
    }
}

// While a pad button is awaited, keyboard keys other than Esc are dropped without a move or a
// sound. The answer comes through assignPadButton instead, which handles three situations: a code
// that names no button keeps waiting, a valid one is bound with a swap, and a call with nothing
// waiting is ignored.
TEST(MenuKeys, APadBindingWaitsForAButtonAndOnlyEscCancels) {
    MenuUnderTest t;
    t.show("controller-bindings", PadAction::Use);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::None);
    EXPECT_EQ(t.menu.padRebindAction, static_cast<std::int32_t>(PadAction::Use));
    EXPECT_EQ(t.menu.statusText, L"Press a button/trigger. B or Esc cancels.");

    for (const std::uint32_t key : {MenuKey::Down, MenuKey::Enter, MenuKey::Right, MenuKey::F1}) {
        EXPECT_EQ(handleKey(t.menu, key), Code::None);
        EXPECT_EQ(t.menu.selectedRow, PadAction::Use) << "keys do nothing while a button is awaited";
        EXPECT_EQ(t.menu.padRebindAction, static_cast<std::int32_t>(PadAction::Use));
        EXPECT_EQ(t.menu.menuSound, MenuSound::None);
    }
    // These three lie just outside or between the accepted codes: 26 and 31 in the gap before the
    // triggers at 32 and 33, and 34 just past them.
    assignPadButton(t.menu, 26);
    assignPadButton(t.menu, 31);
    assignPadButton(t.menu, 34);
    EXPECT_EQ(t.menu.padRebindAction, static_cast<std::int32_t>(PadAction::Use)) << "codes that name no button";
    EXPECT_EQ(t.saves, 0);

    assignPadButton(t.menu, 33);
    EXPECT_EQ(t.menu.padBindings[PadAction::Use], 33u);
    EXPECT_EQ(t.menu.padBindings[PadAction::Fire], 2u) << "Fire takes Use's old west button";
    EXPECT_EQ(t.menu.statusText, L"Button assigned");
    EXPECT_EQ(t.saves, 1);
    // Button 0 would be a valid choice, so the unchanged 33 shows that the wait ended with the
    // assignment before it.
    assignPadButton(t.menu, 0);
    EXPECT_EQ(t.menu.padBindings[PadAction::Use], 33u) << "nothing is waiting any more";

    // The prompt names the cancel button as the connected pad family labels it, so the same row
    // must give another text.
    t.menu.padFamily = PadFamily::PlayStation;
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.statusText, L"Press a button/trigger. Circle or Esc cancels.");
    handleKey(t.menu, MenuKey::Escape);
    EXPECT_EQ(t.menu.padRebindAction, -1);
    EXPECT_TRUE(t.menu.statusText.empty());
    EXPECT_EQ(t.menu.screen, "controller-bindings") << "Esc only cancels";

    // Nine bindings fill rows 0 to 8, which puts the row that restores the defaults at 9. Nine
    // equal codes are a state that swapping cannot reach, so getting the defaults back means the
    // whole array was replaced.
    t.menu.padBindings = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    t.menu.selectedRow = 9;
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.padBindings, kDefaultPadBindings);
    EXPECT_EQ(t.menu.statusText, L"Default layout restored");
}

// One key press on one row: the state to prepare, the command it must return and a check on the
// menu afterwards. The check is a function because the cases look at different fields, and some at
// several.
struct ValueCase {
    const char* name;
    ScreenId screen;
    std::uint32_t row;
    Prepare setup;
    std::uint32_t key;
    MenuCommand command;
    Check check;
    bool stores = true;  // with command 9 or 11: the settings are written
};

// Runs each case on a fresh menu in a fixed order: setup, show, key, command, check. The trace
// adds the case name to failures inside the check, which cannot know which case called it.
void runValueCases(std::initializer_list<ValueCase> cases) {
    for (const auto& c : cases) {
        MenuUnderTest t;
        c.setup(t.menu);
        t.show(c.screen, c.row);
        EXPECT_EQ(handleKey(t.menu, c.key), c.command) << c.name;
        ::testing::ScopedTrace trace(__FILE__, __LINE__, c.name);
        c.check(t.menu);
        // Only the two commands that stand for a changed setting are held to exactly one write.
        // Turning stores off skips this check; it does not demand that nothing was written.
        if (c.stores && (c.command == Code::ApplyDisplayMode || c.command == Code::SettingsChanged)) {
            EXPECT_EQ(t.saves, 1) << c.name << ": a changed setting is stored";
        }
    }
}

TEST(MenuKeys, GraphicsValuesStepAndWrap) {
    // The number is captured by value because the returned lambda outlives this call; a reference
    // to the parameter would dangle by the time the case runs.
    const auto setFps = [](std::uint32_t fps) { return [fps](Menu& m) { m.fps = fps; }; };
    const auto fpsIs = [](std::uint32_t fps) { return [fps](const Menu& m) { EXPECT_EQ(m.fps, fps); }; };
    // Lists such as fps and msaa wrap, while fov stops at 50 and 110. The fps order ends with 175
    // and then 0, which means unlimited, so Right from 175 gives 0 and Right from 0 gives 30. A
    // stored 90 is treated as 60, so Right gives 120. A value already at its limit still returns
    // SettingsChanged and is still written.
    runValueCases({
        {"fps 60 and Right give 120", "graphics", 6, setFps(60), MenuKey::Right, Code::SettingsChanged, fpsIs(120)},
        {"fps 0 and Right give 30", "graphics", 6, setFps(0), MenuKey::Right, Code::SettingsChanged, fpsIs(30)},
        {"a stored 90 counts as 60", "graphics", 6, setFps(90), MenuKey::Right, Code::SettingsChanged, fpsIs(120)},
        {"fps 30 and Left give unlimited", "graphics", 6, setFps(30), MenuKey::Left, Code::SettingsChanged, fpsIs(0)},
        {"Enter steps like Right", "graphics", 6, setFps(175), MenuKey::Enter, Code::SettingsChanged, fpsIs(0)},
        {"fov 105 and Right give 110", "graphics", 4, [](Menu& m) { m.fov = 105; }, MenuKey::Right,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.fov, 110u); }},
        {"fov stays at 110", "graphics", 4, [](Menu& m) { m.fov = 110; }, MenuKey::Right, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.fov, 110u); }},
        {"fov stays at 50", "graphics", 4, [](Menu& m) { m.fov = 50; }, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.fov, 50u); }},
        {"display mode wraps back", "graphics", 0, nothing, MenuKey::Left, Code::ApplyDisplayMode,
         [](const Menu& m) { EXPECT_EQ(m.display_mode, 2u); }},
        {"resolution wraps on", "graphics", 1, [](Menu& m) { m.resolution = 8; }, MenuKey::Right,
         Code::ApplyDisplayMode, [](const Menu& m) { EXPECT_EQ(m.resolution, 0u); }},
        {"quality toggles", "graphics", 2, nothing, MenuKey::Left, Code::ApplyDisplayMode,
         [](const Menu& m) { EXPECT_EQ(m.quality, 1u); }},
        {"renderer wraps back and asks for a restart", "graphics", 3, nothing, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) {
             // The renderer starts at 0, so Left wraps to the last one, 3, which is the software
             // renderer of the cases below. The choice is stored at once, but the text tells the
             // player that it takes a restart.
             EXPECT_EQ(m.renderer, 3u);
             EXPECT_EQ(m.statusText, L"Restart the game to apply the graphics API.");
         }},
        {"aspect wraps on", "graphics", 5, [](Menu& m) { m.aspect = 5; }, MenuKey::Right, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.aspect, 0u); }},
        {"vsync toggles", "graphics", 7, nothing, MenuKey::Right, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_TRUE(m.vsync); }},
        {"msaa wraps through the choices", "graphics", 8, [](Menu& m) { m.msaa = 8; }, MenuKey::Right,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.msaa, 0u); }},
        {"an msaa value not among the choices counts as the first", "graphics", 8, [](Menu& m) { m.msaa = 3; },
         MenuKey::Right, Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.msaa, 2u); }},
        {"no msaa choices: nothing changes", "graphics", 8,
         [](Menu& m) {
             m.msaa = 4;
             // With no choices there is no place to step from and no count to wrap by. The stored
             // 4 must survive, and the key still counts as a change.
             m.msaaChoices.clear();
         },
         MenuKey::Right, Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.msaa, 4u); }},
        {"the software renderer has no msaa", "graphics", 8,
         [](Menu& m) {
             m.renderer = 3;
             m.msaa = 2;
         },
         MenuKey::Right, Code::None,
         [](const Menu& m) {
             // The stored value is left alone rather than set to 0, so it is still there if the
             // player goes back to a GPU renderer. The command is None because nothing was
             // changed, and the status line gives the reason.
             EXPECT_EQ(m.msaa, 2u);
             EXPECT_EQ(m.statusText, L"MSAA requires DirectX 11, DirectX 12 or Vulkan");
             EXPECT_EQ(m.menuSound, MenuSound::None);
         }},
        {"the software renderer filters nearest", "graphics", 10, [](Menu& m) { m.renderer = 3; }, MenuKey::Left,
         Code::None,
         [](const Menu& m) {
             EXPECT_EQ(m.textureFiltering, 0u);
             EXPECT_EQ(m.statusText, L"Bilinear filtering requires DirectX 11, DirectX 12 or Vulkan");
         }},
        {"filtering toggles on a GPU", "graphics", 10, nothing, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.textureFiltering, 1u); }},
        {"the performance display toggles", "graphics", 11, nothing, MenuKey::Right, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_TRUE(m.performanceDisplay); }},
        {"the monitor moves on from the chosen one", "graphics", 9, [](Menu& m) { m.monitorDevice = "DISPLAY3"; },
         MenuKey::Right, Code::ApplyDisplayMode,
         [](const Menu& m) {
             // Three monitors are listed and DISPLAY3 is the last, so Right wraps to DISPLAY1. In
             // the next case no monitor has been chosen, so the step starts from the primary, and
             // Left from there also lands on DISPLAY1.
             EXPECT_EQ(m.monitorDevice, "DISPLAY1");
             EXPECT_EQ(m.monitors.size(), 3u) << "the list is read afresh";
         }},
        {"without a choice the primary is the place", "graphics", 9, nothing, MenuKey::Left, Code::ApplyDisplayMode,
         [](const Menu& m) { EXPECT_EQ(m.monitorDevice, "DISPLAY1"); }},
        {"Back ignores Left", "graphics", 12, nothing, MenuKey::Left, Code::None,
         [](const Menu& m) { EXPECT_EQ(m.screen, "graphics"); }},
    });
}

// These values stop at their ends instead of wrapping: volumes at 0 and 100 in steps of 5, mouse
// sensitivity at 1 and 10, the pad dead zone at 5 and 40, vibration at 0 in steps of 10. Pressing
// against an end still counts as a settings change. The difficulty, level, co-op and arena rows
// that follow wrap or pick a value, and several of them return None because they are not written.
TEST(MenuKeys, VolumeControlsAndControllerValuesStayInTheirRanges) {
    runValueCases({
        {"sfx stays at 100", "volume", 0, nothing, MenuKey::Right, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.sfx, 100u); }},
        {"music steps by 5", "volume", 1, nothing, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.music, 95u); }},
        {"sfx stays at 0", "volume", 0, [](Menu& m) { m.sfx = 0; }, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.sfx, 0u); }},
        {"headphones toggle", "volume", 2, nothing, MenuKey::Enter, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_TRUE(m.headphoneAudio); }},
        {"mouse sensitivity stays at 10", "controls", 11, [](Menu& m) { m.sensitivity = 10; }, MenuKey::Right,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.sensitivity, 10u); }},
        {"mouse sensitivity stays at 1", "controls", 11, [](Menu& m) { m.sensitivity = 1; }, MenuKey::Left,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.sensitivity, 1u); }},
        {"invert toggles", "controls", 12, nothing, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_TRUE(m.invert); }},
        {"Left on a binding only stores the settings", "controls", 3, nothing, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) {
             // A key binding has no next value, so Left neither starts a rebind nor alters a key,
             // yet the row still returns the settings command and writes.
             EXPECT_EQ(m.keyRebindAction, -1);
             EXPECT_EQ(m.keyBindings, kDefaultKeyBindings);
         }},
        {"restore defaults puts back keys and pad", "controls", 13,
         [](Menu& m) {
             // Each of these is moved away from its default first, so a reset that missed one
             // would show. The sfx volume is changed as well, to prove that the reset stops at the
             // controls.
             m.keyBindings[0] = 1;
             m.padBindings[0] = 0;
             m.sensitivity = 9;
             m.invert = true;
             m.padDeadzone = 40;
             m.controller = false;
             m.sfx = 20;
         },
         MenuKey::Enter, Code::SettingsChanged,
         [](const Menu& m) {
             EXPECT_EQ(m.keyBindings, kDefaultKeyBindings);
             EXPECT_EQ(m.padBindings, kDefaultPadBindings);
             EXPECT_EQ(m.sensitivity, 3u);
             EXPECT_FALSE(m.invert);
             EXPECT_EQ(m.padDeadzone, 18u);
             EXPECT_TRUE(m.controller);
             EXPECT_EQ(m.sfx, 20u) << "volumes are no controls";
         }},
        {"controls Back pops and stores", "controls", 15, nothing, MenuKey::Enter, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.screen, "main"); }},
        {"Controller settings opens the pad screen", "controls", 14, nothing, MenuKey::Enter, Code::None,
         [](const Menu& m) { EXPECT_EQ(m.screen, "controller"); }},
        {"pad deadzone stays at 5", "controller", 4, [](Menu& m) { m.padDeadzone = 5; }, MenuKey::Left,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.padDeadzone, 5u); }},
        {"pad deadzone stays at 40", "controller", 4, [](Menu& m) { m.padDeadzone = 40; }, MenuKey::Right,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.padDeadzone, 40u); }},
        {"vibration steps by 10", "controller", 5, nothing, MenuKey::Right, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.padVibration, 80u); }},
        {"vibration stays at 0", "controller", 5, [](Menu& m) { m.padVibration = 0; }, MenuKey::Left,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.padVibration, 0u); }},
        {"vertical sensitivity", "controller", 2, nothing, MenuKey::Right, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_EQ(m.padSensitivityY, 4u); }},
        {"the controller toggles off", "controller", 0, nothing, MenuKey::Left, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_FALSE(m.controller); }},
        {"test vibration", "controller", 7, nothing, MenuKey::Enter, Code::SettingsChanged,
         [](const Menu& m) {
             // The menu does not rumble by itself: it raises this flag and leaves the rumble to
             // its caller. Nothing about the settings has changed, so the write count is not
             // checked for this row.
             EXPECT_TRUE(m.testVibration);
             EXPECT_EQ(m.statusText, L"Testing vibration");
         },
         false},
        {"test vibration while it is off", "controller", 7, [](Menu& m) { m.padVibration = 0; }, MenuKey::Enter,
         Code::SettingsChanged,
         [](const Menu& m) {
             // The flag goes up even at strength 0; only the text differs, so that a still pad is
             // not taken for a broken one.
             EXPECT_TRUE(m.testVibration);
             EXPECT_EQ(m.statusText, L"Vibration is off");
         },
         false},
        {"restore controller defaults keeps the keys", "controller", 8,
         [](Menu& m) {
             // This key must still be 1 afterwards. Here the defaults cover the pad alone, unlike
             // the row on the controls screen that resets both.
             m.keyBindings[0] = 1;
             m.padBindings[3] = 0;
             m.padInvert = true;
             m.padVibration = 0;
         },
         MenuKey::Enter, Code::SettingsChanged,
         [](const Menu& m) {
             EXPECT_EQ(m.padBindings, kDefaultPadBindings);
             EXPECT_FALSE(m.padInvert);
             EXPECT_EQ(m.padVibration, 70u);
             EXPECT_EQ(m.keyBindings[0], 1u);
         }},
        {"Enter on the controller's name only stores", "controller", 9, nothing, MenuKey::Enter,
         Code::SettingsChanged, [](const Menu& m) { EXPECT_EQ(m.screen, "controller"); }},
        {"Remap buttons", "controller", 6, nothing, MenuKey::Enter, Code::None,
         [](const Menu& m) { EXPECT_EQ(m.screen, "controller-bindings"); }},
        {"a free difficulty", "difficulty", 2, nothing, MenuKey::Enter, Code::SettingsChanged,
         [](const Menu& m) {
             // The row number is the difficulty, so row 2 stores 2. With the lock on, row 0 must
             // leave the default of 1 in place and return None, so nothing is written either.
             EXPECT_EQ(m.difficulty, 2u);
             EXPECT_EQ(m.statusText, L"Bloodbath selected for the next mission");
         }},
        {"a locked difficulty", "difficulty", 0, [](Menu& m) { m.difficultyLocked = true; }, MenuKey::Enter,
         Code::None,
         [](const Menu& m) {
             EXPECT_EQ(m.difficulty, 1u);
             EXPECT_EQ(m.statusText, L"Difficulty is locked for this campaign.");
         }},
        {"sway toggles on the options", "options", 3, nothing, MenuKey::Enter, Code::SettingsChanged,
         [](const Menu& m) { EXPECT_TRUE(m.sway); }},
        {"starting level wraps back", "cheats", 3, nothing, MenuKey::Left, Code::None,
         [](const Menu& m) { EXPECT_EQ(m.startingLevel, 34u); }},
        {"coop difficulty wraps on", "coop", 4, [](Menu& m) { m.coopDifficulty = 2; }, MenuKey::Right, Code::None,
         [](const Menu& m) { EXPECT_EQ(m.coopDifficulty, 0u); }},
        {"coop mode wraps back", "coop", 6, nothing, MenuKey::Left, Code::None,
         [](const Menu& m) { EXPECT_EQ(m.coopMode, 2u); }},
        {"the arena wraps on the survival screen", "survival", 0, [](Menu& m) { m.survivalArena = 2; },
         MenuKey::Enter, Code::None, [](const Menu& m) { EXPECT_EQ(m.survivalArena, 0u); }},
    });
}

// Rows that lead to another screen return None and change the screen; rows that need the rest of
// the program return a command and mostly leave the screen alone. Row numbers depend on state: a
// game in progress puts Continue above Start on main, an Extermination game puts Save at 7 on the
// pause menu and moves Load from 7 to 8, and unlocked cheats push Back off row 6 of the options.
TEST(MenuKeys, EnterOnARowYieldsItsCommand) {
    struct Case {
        const char* name;
        ScreenId screen;
        Prepare setup;
        std::uint32_t row;
        // Commands for a slot or a weapon are a base plus an index from zero: the second load slot
        // is LoadSlot + 1. For weapons the index is not the row, since pause rows 2, 3 and 4
        // select weapons 4, 2 and 3.
        MenuCommand command;
        ScreenId screenAfter;  // empty: unchanged
        // False for the rows that go straight into play, such as Resume, NewCampaign and
        // NextMission. Loading a slot leaves the menu open, as the load has yet to be done by the
        // caller.
        bool menuOpenAfter = true;
    } cases[] = {
        {"main Continue over a game resumes it", "main", [](Menu& m) { m.gameInProgress = true; }, 0, Code::Resume,
         "", false},
        {"main Start over a game asks first", "main", [](Menu& m) { m.gameInProgress = true; }, 1, Code::None,
         "new-confirm"},
        {"main Start without a game", "main", nothing, 0, Code::None, "new-difficulty"},
        {"main Load", "main", nothing, 1, Code::None, "load"},
        {"main Online Co-Op", "main", nothing, 3, Code::None, "coop"},
        {"main Exit", "main", nothing, 7, Code::None, "confirm"},
        {"new-difficulty starts a campaign", "new-difficulty", nothing, 2, Code::NewCampaign, "", false},
        {"new-confirm Yes", "new-confirm", nothing, 1, Code::None, "new-difficulty"},
        {"new-confirm No", "new-confirm", nothing, 0, Code::None, "main"},
        {"confirm Yes", "confirm", nothing, 1, Code::CloseWindow, ""},
        {"load slot 2", "load", nothing, 1, Code::LoadSlot + 1, ""},
        {"save slot 3", "save", nothing, 2, Code::SaveSlot + 2, ""},
        {"the pistol", "pause", nothing, 0, Code::SelectWeapon + 0, ""},
        {"the flamethrower row selects weapon 4", "pause", nothing, 2, Code::SelectWeapon + 4, ""},
        {"the carbine row selects weapon 2", "pause", nothing, 3, Code::SelectWeapon + 2, ""},
        {"the autogun row selects weapon 3", "pause", nothing, 4, Code::SelectWeapon + 3, ""},
        {"pause Mission", "pause", nothing, 6, Code::None, "mission"},
        {"pause Load Game outside Extermination", "pause", nothing, 7, Code::None, "load"},
        {"pause Load Game in Extermination", "pause", [](Menu& m) { m.exterminationActive = true; }, 8, Code::None,
         "extermination load"},
        {"pause Save Game in Extermination", "pause", [](Menu& m) { m.exterminationActive = true; }, 7, Code::None,
         "extermination save"},
        {"pause Options", "pause", nothing, 8, Code::None, "options"},
        {"pause Exit to main menu", "pause", nothing, 9, Code::LeaveMode, ""},
        {"pause Exit Game", "pause", nothing, 10, Code::None, "confirm"},
        {"coop-pause Resume", "coop-pause", nothing, 0, Code::Resume, "", false},
        {"coop-pause Scores", "coop-pause", nothing, 1, Code::None, "coop-scores"},
        {"coop-pause Exit", "coop-pause", nothing, 3, Code::CoopLeave, ""},
        {"assessment Continue game", "assessment", nothing, 0, Code::NextMission, "", false},
        {"assessment Save game", "assessment", nothing, 1, Code::None, "save"},
        {"assessment Retry Mission", "assessment", [](Menu& m) { m.missionPassed = false; }, 0, Code::RetryMission,
         "", false},
        {"assessment Quit Game", "assessment", [](Menu& m) { m.missionPassed = false; }, 1, Code::None, "confirm"},
        {"coop Host game", "coop", nothing, 0, Code::CoopHost, ""},
        {"coop paste", "coop", nothing, 2, Code::CoopPasteInvitation, ""},
        {"coop Join game", "coop", nothing, 3, Code::CoopJoin, ""},
        {"lobby host Start session", "coop-lobby", [](Menu& m) { m.coopHost = true; }, 0, Code::CoopStartSession, ""},
        {"lobby host Copy invitation", "coop-lobby", [](Menu& m) { m.coopHost = true; }, 1, Code::CoopCopyInvitation,
         ""},
        {"lobby host Leave", "coop-lobby", [](Menu& m) { m.coopHost = true; }, 2, Code::CoopLeave, ""},
        {"lobby guest Ready", "coop-lobby", nothing, 0, Code::CoopReady, ""},
        {"lobby guest Leave", "coop-lobby", nothing, 1, Code::CoopLeave, ""},
        {"coop-results Continue", "coop-results", nothing, 0, Code::CoopContinue, ""},
        {"coop-results Scores", "coop-results", nothing, 1, Code::None, "coop-scores"},
        {"coop-results Disconnect", "coop-results", nothing, 2, Code::CoopLeave, ""},
        {"coop-results after the campaign", "coop-results", [](Menu& m) { m.coopCampaignOver = true; }, 0,
         Code::CoopContinue, ""},
        {"coop-scores Back", "coop-scores", nothing, 0, Code::None, "main"},
        {"Play Classic Survival", "survival", nothing, 2, Code::PlayClassicSurvival, ""},
        {"Play Dirov'i Ravoder", "survival", nothing, 3, Code::PlayDirovRavoder, ""},
        {"survival-skulls Fun", "survival-skulls", nothing, 1, Code::None, "fun-skulls"},
        {"survival results", "survival results", nothing, 0, Code::LeaveMode, ""},
        {"Play Extermination", "colony marrowfen", nothing, 0, Code::PlayExtermination, ""},
        {"Continue Extermination", "colony marrowfen", [](Menu& m) { m.exterminationContinueLevel = 3; }, 0,
         Code::ContinueExtermination, ""},
        {"Load Extermination", "colony marrowfen", nothing, 1, Code::None, "extermination load"},
        {"a stored Marrowfen slot loads", "extermination load", nothing, 1, Code::LoadExterminationSlot + 1, ""},
        {"Marrowfen slot 3 saves", "extermination save", nothing, 2, Code::SaveExterminationSlot + 2, ""},
        {"cheat toggles", "cheats", nothing, 1, Code::CheatAction, ""},
        {"Gimme weapons", "cheats", nothing, 2, Code::CheatAction, ""},
        {"options Graphics", "options", nothing, 4, Code::None, "graphics"},
        {"options Cheats", "options", [](Menu& m) { m.cheatsUnlocked = true; }, 6, Code::None, "cheats"},
        {"options Back without cheats", "options", nothing, 6, Code::None, "main"},
        {"stats All Achievements", "stats", nothing, 1, Code::None, "achievements"},
        {"Watch Replay", "replays", [](Menu& m) { m.replays = {"b.qxr", "a.qxr"}; }, 0, Code::WatchReplay, ""},
        {"Screenshots", "replays", [](Menu& m) { m.replays = {"b.qxr"}; }, 1, Code::OpenScreenshots, ""},
        {"an unknown screen's Back", "nowhere", nothing, 0, Code::None, "main"},
    };
    for (const auto& c : cases) {
        MenuUnderTest t;
        c.setup(t.menu);
        t.show(c.screen, c.row);
        EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), c.command) << c.name;
        // The starting screen is compared when none is given, so a row that only returns a command
        // must not move the player elsewhere.
        EXPECT_EQ(t.menu.screen, c.screenAfter.empty() ? c.screen : c.screenAfter) << c.name;
        EXPECT_EQ(t.menu.menuOpen, c.menuOpenAfter) << c.name;
        EXPECT_EQ(t.menu.menuSound, MenuSound::Select) << c.name;
    }
}

TEST(MenuKeys, MainContinueWithoutAGameLoadsTheNewestSlotOrSaysThereIsNone) {
    MenuUnderTest t;
    t.slots.continueSlot = 2;
    openMain(t.menu, false);
    ASSERT_EQ(entries(t.menu).front(), L"Continue");
    // Opening main may already have read the slots, so the count is taken here and compared by
    // difference.
    const int rescans = t.slots.rescans;
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::LoadSlot + 2);
    EXPECT_EQ(t.slots.rescans, rescans + 1) << "the slots are read again first";

    // The row list was built while a save existed, so Enter on Continue has to check again. With
    // -1 there is nothing to load: the command is None, a text explains it, and the rebuilt list
    // begins with Start at the row where Continue stood.
    t.slots.continueSlot = -1;  // the save went away meanwhile
    t.menu.selectedRow = 0;
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::None);
    EXPECT_EQ(t.menu.statusText, L"No valid progress save is available.");
    EXPECT_EQ(t.menu.selectedRow, 0u);
    EXPECT_EQ(entries(t.menu).front(), L"Start");
}

// Data shown on the next screen is collected at the moment it is opened, so each part plants
// something old first: a typed password, a history position of 1, a stale replay name. Popping
// after each part returns to main, where the next row number applies.
TEST(MenuKeys, MainOpensPasswordExterminationStatsAndReplaysWithFreshLists) {
    MenuUnderTest t;
    // The playtest flag adds Extermination at row 3, so the rows below it sit one lower than in
    // the table of commands: Co-Op is no longer at 3.
    t.menu.marrowfenPlaytest = true;
    t.menu.typedPassword = L"OLD";
    t.slots.continueExtermination = 4;
    // The flags are indexed by achievement id and turned into a list of ids in rising order, here
    // 3 and 101. Since 101 is the last id, a loop that stopped one short would miss it.
    t.menu.achievements.unlocked[3] = t.menu.achievements.unlocked[101] = true;
    t.history = {SurvivalRun{}, SurvivalRun{}};
    t.menu.historyPosition = 1;

    t.menu.selectedRow = 3;  // Extermination
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.screen, "colony marrowfen");
    EXPECT_EQ(t.menu.exterminationContinueLevel, 4u);
    popScreen(t.menu);

    t.menu.selectedRow = 7;  // Enter Password
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.screen, "password");
    EXPECT_TRUE(t.menu.typedPassword.empty());
    popScreen(t.menu);

    t.menu.selectedRow = 5;  // Stats
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.screen, "stats");
    EXPECT_EQ(t.menu.unlockedAchievementIds, (std::vector<std::uint32_t>{3, 101}));
    EXPECT_EQ(t.menu.survivalHistory.size(), 2u);
    EXPECT_EQ(t.menu.historyPosition, 0u);
    popScreen(t.menu);

    t.menu.selectedRow = 6;  // Replays
    t.menu.replays = {"stale.qxr"};
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.screen, "replays");
    EXPECT_TRUE(t.menu.replays.empty()) << "the user root has no replays folder";
    popScreen(t.menu);

    handleKey(t.menu, MenuKey::F1);
    EXPECT_EQ(t.menu.screen, "options");
    handleKey(t.menu, MenuKey::F1);
    EXPECT_EQ(t.menu.screen, "options") << "F1 opens the options from main only";
}

TEST(MenuKeys, AnEmptyMarrowfenSlotSaysSoInsteadOfLoading) {
    MenuUnderTest t;
    // The first slot is empty in the test's slots, while the second one loads in the table of
    // commands. The reply is a text and no command, so the caller is not sent after a save that is
    // not there.
    t.show("extermination load", 0);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::None);
    EXPECT_EQ(t.menu.statusText, L"This slot is empty.");
}

// Within 4500 ms of opening, the first key only completes the page, so that an impatient press
// does not skip it. After that a key moves on, and it may be any key: X works as well as Enter.
TEST(MenuKeys, TheResultsPageRevealsFirstThenMovesOn) {
    MenuUnderTest t;
    openResults(t.menu, MissionStats{}, true, 26);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Down), Code::None);
    EXPECT_TRUE(t.menu.resultsRevealed) << "the first key within 4500 ms only reveals";
    EXPECT_EQ(t.menu.screen, "results");
    handleKey(t.menu, 'X');
    EXPECT_EQ(t.menu.screen, "assessment") << "the next key moves on";
    // The assessment takes the place of the results page instead of lying on top of it, so going
    // back cannot reach the results again.
    EXPECT_EQ(t.menu.screenStack.size(), 0u) << "replacing results";

    MenuUnderTest late;
    openResults(late.menu, MissionStats{}, true, 26);
    // Exactly 4500 ms is the boundary and already counts as finished, so a single Enter is enough.
    late.clock->advance(4500);
    handleKey(late.menu, MenuKey::Enter);
    EXPECT_EQ(late.menu.screen, "assessment") << "after 4500 ms the first key moves on";

    MenuUnderTest host;
    // A co-op host goes to the shared results page where a solo player gets the assessment. Two
    // keys are needed because this clock has not moved: one to reveal and one to go on.
    host.menu.coopActive = host.menu.coopHost = true;
    openResults(host.menu, MissionStats{}, true, 26);
    handleKey(host.menu, MenuKey::Enter);
    handleKey(host.menu, MenuKey::Enter);
    EXPECT_EQ(host.menu.screen, "coop-results");
}

// A guest is a player with co-op active and the host flag off. The host decides when these pages
// change, so the guest's keys are taken without effect, including the reveal of the results and
// the closing of the menu by Esc.
TEST(MenuKeys, ACoopGuestCannotMoveTheHostsPages) {
    for (const char* screen : {"results", "coop-results", "coop-scores"}) {
        MenuUnderTest t;
        t.menu.coopActive = true;
        openMain(t.menu, true);
        t.menu.screen = screen;
        for (const std::uint32_t key : {MenuKey::Enter, MenuKey::Down, MenuKey::Escape, MenuKey::Right}) {
            EXPECT_EQ(handleKey(t.menu, key), Code::None) << screen;
        }
        EXPECT_EQ(t.menu.screen, screen);
        EXPECT_EQ(t.menu.selectedRow, 0u);
        EXPECT_FALSE(t.menu.resultsRevealed);
        EXPECT_TRUE(t.menu.menuOpen);
    }
}

// Enter on row 0 returns CheckPassword and leaves the text in place for the caller to read; the
// Backspace that follows still finds AB and leaves A. Down selects Back on row 1, where the same
// key pops the screen instead.
TEST(MenuKeys, ThePasswordScreenSubmitsErasesAndLeaves) {
    MenuUnderTest t;
    t.show("password");
    t.menu.typedPassword = L"AB";
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::CheckPassword);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Backspace), Code::None);
    EXPECT_EQ(t.menu.typedPassword, L"A");
    handleKey(t.menu, MenuKey::Down);
    EXPECT_EQ(handleKey(t.menu, MenuKey::Enter), Code::None);
    EXPECT_EQ(t.menu.screen, "main") << "Back";

    t.show("password");
    handleKey(t.menu, MenuKey::Escape);
    EXPECT_EQ(t.menu.screen, "main");

    for (const char* screen : {"password", "cheats"}) {
        // In co-op these two screens offer nothing to act on. Down must not move, and Enter leaves
        // even from row 0, where it would otherwise submit the password.
        MenuUnderTest coop;
        coop.menu.coopActive = true;
        coop.show(screen);
        EXPECT_EQ(handleKey(coop.menu, MenuKey::Down), Code::None) << screen;
        EXPECT_EQ(coop.menu.selectedRow, 0u) << screen << ": in co-op only Enter and Esc act, and leave";
        EXPECT_EQ(handleKey(coop.menu, MenuKey::Enter), Code::None) << screen;
        EXPECT_EQ(coop.menu.screen, "main") << screen;
    }
}

// The field number says what is being typed: 0 for the address, 1 for the port and -1 for neither.
// While it is not -1, the keys belong to the field, so Down moves no row and Esc ends the typing
// without leaving the screen. A second Esc would be an ordinary one.
TEST(MenuKeys, CoopFieldsAreTypedUntilEnterOrEsc) {
    MenuUnderTest t;
    t.show("coop", 1);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.coopEditField, 0);
    EXPECT_EQ(t.menu.statusText, L"Type the host IPv4 address. Enter to finish.");
    handleKey(t.menu, MenuKey::Backspace);
    EXPECT_EQ(t.menu.coopHostAddress, L"127.0.0.");
    EXPECT_EQ(handleKey(t.menu, MenuKey::Down), Code::None);
    EXPECT_EQ(t.menu.selectedRow, 1u) << "keys are taken by the field";
    handleKey(t.menu, MenuKey::Escape);
    EXPECT_EQ(t.menu.coopEditField, -1);
    EXPECT_EQ(t.menu.screen, "coop") << "Esc ends the typing only";
    EXPECT_TRUE(t.menu.statusText.empty());

    t.menu.selectedRow = 5;
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.coopEditField, 1);
    EXPECT_EQ(t.menu.statusText, L"Type TCP port (1-65535). Enter to finish.");
    // Erasing from an empty string has to be guarded, because removing the last character of an
    // empty std::wstring is undefined.
    t.menu.coopPortText.clear();
    handleKey(t.menu, MenuKey::Backspace);
    EXPECT_TRUE(t.menu.coopPortText.empty()) << "Backspace on an empty field";
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.coopEditField, -1);
}

TEST(MenuKeys, TypedCharactersFillOnlyTheFieldBeingTyped) {
    struct Case {
        const char* name;
        ScreenId screen;
        std::int32_t field;
        std::wstring before;
        char16_t character;
        std::wstring after;
    } cases[] = {
        {"a password letter is upper-cased", "password", -1, L"AB", u'c', L"ABC"},
        {"digits and '?' are password characters", "password", -1, L"", u'?', L"?"},
        {"a '-' is no password character", "password", -1, L"AB", u'-', L"AB"},
        {"a non-ASCII letter is none either", "password", -1, L"AB", u'\u00e9', L"AB"},
        {"the 33rd password character is ignored", "password", -1, std::wstring(32, L'A'), u'B',
         std::wstring(32, L'A')},
        {"the 32nd is taken", "password", -1, std::wstring(31, L'A'), u'9', std::wstring(31, L'A') + L"9"},
        {"an address digit", "coop", 0, L"10.0.0", u'.', L"10.0.0."},
        {"the 16th address character is ignored", "coop", 0, L"192.168.100.200", u'1', L"192.168.100.200"},
        {"a letter in the address is ignored", "coop", 0, L"10", u'a', L"10"},
        {"a port digit", "coop", 1, L"2787", u'1', L"27871"},
        {"a letter in the port is ignored", "coop", 1, L"27", u'x', L"27"},
        {"a '.' in the port is ignored", "coop", 1, L"27", u'.', L"27"},
        {"the 6th port digit is ignored", "coop", 1, L"65535", u'1', L"65535"},
        {"no field typed on coop", "coop", -1, L"127.0.0.1", u'1', L"127.0.0.1"},
    };
    for (const auto& c : cases) {
        MenuUnderTest t;
        t.show(c.screen);
        t.menu.coopEditField = c.field;
        // Chooses the string that the character could reach. With no field active on the co-op
        // screen this is the address, which must then come out unchanged.
        std::wstring& text = c.screen == "password" ? t.menu.typedPassword
                             : c.field == 1         ? t.menu.coopPortText
                                                    : t.menu.coopHostAddress;
        text = c.before;
        typeChar(t.menu, c.character);
        EXPECT_EQ(text, c.after) << c.name;
    }

    MenuUnderTest t;
    // A field number left over from the co-op screen is not enough: the screen has to match too,
    // or keys pressed on main would alter the address.
    t.menu.coopEditField = 0;
    typeChar(t.menu, u'1');
    EXPECT_EQ(t.menu.coopHostAddress, L"127.0.0.1") << "nothing is typed off the coop screen";
    EXPECT_TRUE(t.menu.typedPassword.empty());
}

// Two kinds of browsing sit side by side. Achievements go round in a circle, by id from 1 to 101
// or by position in the unlocked list, where 0 back gives 2 of three entries. Runs and replays are
// ordered by age and stop at both ends.
TEST(MenuKeys, BrowsingWrapsThroughAchievementsAndStopsAtTheEndsOfRunsAndReplays) {
    MenuUnderTest t;
    t.show("achievements", 0);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.achievementBrowseId, 101u) << "ids run 1..101 and wrap";
    t.menu.selectedRow = 1;
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.achievementBrowseId, 1u);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.achievementBrowseId, 2u);

    t.menu.unlockedAchievementIds = {4, 9, 30};
    t.show("unlocked achievements", 0);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.achievementPosition, 2u);
    t.menu.selectedRow = 1;
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.achievementPosition, 0u);

    // An empty list needs its own rule: the position is unsigned, so a last place worked out as
    // size minus one would wrap to a huge number.
    t.show("survival-history", 0);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.historyPosition, 0u) << "no runs: nothing moves";
    // With two runs the last position is 1, so the second Enter must not go to 2. Growing the list
    // directly keeps the screen and position as they were.
    t.menu.survivalHistory.resize(2);
    handleKey(t.menu, MenuKey::Enter);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.historyPosition, 1u) << "Previous run stops at the oldest";
    t.menu.selectedRow = 1;
    handleKey(t.menu, MenuKey::Enter);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.historyPosition, 0u) << "Next run stops at the newest";

    t.menu.replays = {"c.qxr", "b.qxr", "a.qxr"};
    t.show("replays", 2);
    // Four presses on three replays would reach 4 without a stop; the selection stays at 2, the
    // last index. One step on the row below then gives 1.
    for (int i = 0; i < 4; ++i) handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.selectedReplay, 2u);
    t.menu.selectedRow = 3;
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.selectedReplay, 1u);
}

// A row number is not a bit number: row 5 of the scoring Skulls is bit 10 and row 0 of the fun
// Skulls is bit 5. Both screens share one mask, so 1024 from the first and 32 from the second give
// 1056, and switching the second off again must leave 1024.
TEST(MenuKeys, SkullRowsToggleTheirOwnBits) {
    MenuUnderTest t;
    t.show("scoring-skulls", 5);  // Last Stand, bit 10
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.skullMask, 1u << 10);
    t.show("fun-skulls", 0);  // Trigger Finger, bit 5
    handleKey(t.menu, MenuKey::Enter);
    handleKey(t.menu, MenuKey::Left);
    EXPECT_EQ(t.menu.skullMask, 1u << 10 | 1u << 5) << "Left does nothing on a Skull";
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.skullMask, 1u << 10);
    // Row 8 follows the Skulls. The fun screen was shown over the scoring one, so Back returns
    // there and not to main.
    t.menu.selectedRow = 8;
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.screen, "scoring-skulls") << "Back";
}

// The selected row serves as the scroll position here. Up stops at 0, since the unsigned value
// would wrap below it, but Down has no upper end: 40 presses give 40. Scrolling keeps the status
// text, unlike a move between rows, and leaving brings back the options row from which the credits
// were opened.
TEST(MenuKeys, CreditsScrollWithoutAnEndAndKeepTheStatusText) {
    MenuUnderTest t;
    t.show("options", 5);
    handleKey(t.menu, MenuKey::Enter);
    ASSERT_EQ(t.menu.screen, "credits");
    handleKey(t.menu, MenuKey::Up);
    EXPECT_EQ(t.menu.selectedRow, 0u);
    EXPECT_EQ(t.menu.menuSound, MenuSound::None);
    t.menu.statusText = L"note";
    for (int i = 0; i < 40; ++i) handleKey(t.menu, MenuKey::Down);
    EXPECT_EQ(t.menu.selectedRow, 40u);
    EXPECT_EQ(t.menu.menuSound, MenuSound::Move);
    EXPECT_EQ(t.menu.statusText, L"note");
    handleKey(t.menu, MenuKey::Right);
    EXPECT_EQ(t.menu.selectedRow, 40u);
    handleKey(t.menu, MenuKey::Enter);
    EXPECT_EQ(t.menu.screen, "options");
    EXPECT_EQ(t.menu.selectedRow, 5u);
}

// A failed write is not swallowed by the key handler. Left on the sfx row changes the value and
// calls the writer, and the exception passes through handleKey, so callers have to be ready to
// catch it.
TEST(MenuKeys, ASettingsWriterErrorReachesTheCaller) {
    MenuUnderTest t;
    t.menu.services.saveSettings = [](const Menu&) { throw std::runtime_error("Cannot save menu settings"); };
    t.show("volume", 0);
    EXPECT_THROW(handleKey(t.menu, MenuKey::Left), std::runtime_error);
}

}  // namespace
}  // namespace morvath
