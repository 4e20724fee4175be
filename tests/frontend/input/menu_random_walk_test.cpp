// A seeded random walk of keys, clicks, pointer moves, typed characters and pad buttons over
// every screen: after each input the selected row lies on its screen and no key or pad button
// is bound to two actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>

#include "frontend/input/menu_keys.h"
#include "frontend/input/menu_pointer.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "render/controller_buttons.h"
#include "frontend/menu_under_test.h"

namespace morvath {
namespace {

const std::array<const char*, 40> kScreens = {
    "main", "options", "volume", "controls", "controller", "controller-bindings", "difficulty", "graphics",
    "credits", "cheats", "new-difficulty", "new-confirm", "confirm", "password", "load", "save", "pause",
    "coop-pause", "mission", "map", "results", "assessment", "stats", "unlocked achievements", "achievements",
    "survival-history", "replays", "survival", "survival-skulls", "scoring-skulls", "fun-skulls",
    "survival results", "colony marrowfen", "extermination load", "extermination save", "coop", "coop-lobby",
    "coop-scores", "coop-results", "somewhere else"};

constexpr std::array<std::uint32_t, 10> kMenuKeys = {MenuKey::Up,    MenuKey::Down,      MenuKey::Left,
                                                     MenuKey::Right, MenuKey::Enter,     MenuKey::Escape,
                                                     MenuKey::Backspace, MenuKey::F1, MenuKey::RightMouse,
                                                     MenuKey::MiddleMouse};
constexpr std::array<std::array<std::int32_t, 2>, 4> kWindows = {{{800, 600}, {1920, 1080}, {640, 480}, {600, 1000}}};

template <std::size_t N>
bool allDifferent(const std::array<std::uint32_t, N>& bindings) {
    std::set<std::uint32_t> seen(bindings.begin(), bindings.end());
    return seen.size() == N;
}

struct Walk {
    explicit Walk(std::uint32_t seed) : random(seed) {}

    Menu& menu() { return t.menu; }
    std::uint32_t below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random); }
    bool coin() { return below(2) == 0; }

    // A new start: the world around the menu as other parts of the program leave it, then one of
    // the ways the menu is opened.
    void restart() {
        Menu& m = menu();
        m.coopActive = below(4) == 0;
        m.coopHost = coin();
        m.coopReady = coin();
        m.coopCampaignOver = coin();
        m.exterminationActive = coin();
        m.cheatsUnlocked = coin();
        m.difficultyLocked = coin();
        m.missionPassed = coin();
        m.marrowfenPlaytest = coin();
        m.renderer = below(4);
        m.padFamily = static_cast<std::uint8_t>(below(2));
        m.exterminationContinueLevel = below(5);
        m.unlockedAchievementIds.assign(below(3), 7);
        m.replays.assign(below(3), "r.qxr");
        m.survivalHistory.assign(below(3), SurvivalRun{});
        t.slots.continueSlot = static_cast<std::int32_t>(below(4)) - 1;
        t.slots.continueExtermination = below(5);
        switch (below(6)) {
            case 0: openMain(m, coin()); break;
            case 1: openPause(m); break;
            case 2: openResults(m, MissionStats{}, coin(), 26); break;
            default:
                openMain(m, coin());
                // As the parts that set screens directly do; in turn, so that every screen gets its walks.
                m.screen = kScreens[nextScreen++ % kScreens.size()];
                break;
        }
    }

    void step() {
        Menu& m = menu();
        t.clock->advance(below(700));
        t.slots.continueSlot = static_cast<std::int32_t>(below(4)) - 1;  // saves come and go
        const auto [w, h] = kWindows[below(kWindows.size())];
        switch (below(10)) {
            case 0:
            case 1:
            case 2:
            case 3: handleKey(m, kMenuKeys[below(kMenuKeys.size())]); break;
            case 4: handleKey(m, below(256)); break;
            case 5: click(m, static_cast<std::int32_t>(below(w)), static_cast<std::int32_t>(below(h)), w, h); break;
            case 6: hover(m, static_cast<std::int32_t>(below(w)), static_cast<std::int32_t>(below(h)), w, h); break;
            case 7: typeChar(m, static_cast<std::uint16_t>(below(128))); break;
            default: padButton(below(36)); break;
        }
    }

    // The pad as the main loop hands it to the menu: the button awaited by a pad binding (the
    // east button cancels), otherwise the directions, confirm, back, start and, on main, F1.
    void padButton(std::uint32_t code) {
        Menu& m = menu();
        if (m.padRebindAction >= 0) {
            if (code == PadButtonCode::East) {
                handleKey(m, MenuKey::Escape);
            } else {
                assignPadButton(m, code);
            }
            return;
        }
        switch (code) {
            case 11: handleKey(m, MenuKey::Up); break;
            case 12: handleKey(m, MenuKey::Down); break;
            case 13: handleKey(m, MenuKey::Left); break;
            case 14: handleKey(m, MenuKey::Right); break;
            case PadButtonCode::South: handleKey(m, MenuKey::Enter); break;
            case PadButtonCode::East:
            case 6: handleKey(m, MenuKey::Escape); break;
            case PadButtonCode::North:
                if (m.screen == "main") handleKey(m, MenuKey::F1);
                break;
            default: break;
        }
    }

    testing::MenuUnderTest t;
    std::mt19937 random;
    std::size_t nextScreen = 0;
};

TEST(MenuRandomWalk, NoInputLeavesARowOffItsScreenOrABindingTwice) {
    constexpr int kInputs = 10000;
    Walk walk(20240611);
    walk.restart();
    std::set<ScreenId> visited;
    for (int i = 0; i < kInputs; ++i) {
        if (!walk.menu().menuOpen || walk.below(60) == 0) {
            walk.restart();
            visited.insert(walk.menu().screen);
        }
        walk.step();
        const Menu& m = walk.menu();
        visited.insert(m.screen);
        if (m.screen != "credits") {  // there the row is a scroll offset
            ASSERT_LT(m.selectedRow, entries(m).size()) << "input " << i << " on " << m.screen;
        }
        ASSERT_TRUE(allDifferent(m.keyBindings)) << "input " << i << " on " << m.screen;
        ASSERT_TRUE(allDifferent(m.padBindings)) << "input " << i << " on " << m.screen;
        ASSERT_GE(m.menuSound, MenuSound::None);
        ASSERT_LE(m.menuSound, MenuSound::Select);
    }
    for (const char* screen : kScreens) EXPECT_TRUE(visited.contains(screen)) << screen << " was never shown";
}

}  // namespace
}  // namespace morvath
