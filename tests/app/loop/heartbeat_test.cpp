/*
 * Checks the text helpers behind the heartbeat log: one names the mode, one gives the player's
 * figures, and two decide which on-screen text to report and whether it tells of a problem. They
 * read a plain Scene, so these tests fill in its fields and need no window or loop.
 */
#include <gtest/gtest.h>

#include "app/loop/heartbeat.h"
#include "platform/system/utf8.h"

namespace morvath::app {
namespace {

// The order of the checks matters because modes can overlap. With survival and co-op both set the
// text says Survival, and a nonzero extermination stage wins over both. An open menu adds the
// pause note when a game is in progress; without one it means the main menu.
TEST(Heartbeat, TheStateNamesTheModeAndAPause) {
    struct Case {
        const char* name;
        bool menuOpen, gameInProgress;
        std::uint32_t exterminationStage;
        bool survival, coop;
        const char* expected;
    } cases[] = {
        {"the title menu", true, false, 0, false, false, "Main menu"},
        {"the campaign", false, true, 0, false, false, "Campaign, level Vault"},
        {"the campaign paused", true, true, 0, false, false, "Campaign, level Vault, paused"},
        {"co-op", false, true, 0, false, true, "Co-op campaign, level Vault"},
        {"Survival", false, true, 0, true, true, "Survival (Vault)"},
        {"Extermination before all", true, true, 3, true, true, "Extermination stage 3 (Vault), paused"},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.mission.name = L"Vault";
        scene.menu.menuOpen = c.menuOpen;
        scene.menu.gameInProgress = c.gameInProgress;
        scene.exterminationStage = c.exterminationStage;
        scene.survival.runActive = c.survival;
        scene.coopCampaign = c.coop;
        EXPECT_EQ(heartbeatState(scene), c.expected) << c.name;
    }
}

TEST(Heartbeat, TheDetailGivesPositionHealthWeaponFpsAndRenderer) {
    Scene scene;
    scene.player.x = -5;
    scene.player.y = 7;
    scene.player.z = 1024;
    scene.player.health = -1;  // read unsigned, as the word is
    scene.weapons.weapon = 3;
    // The rate is printed as a whole number, 59.5 as 60, and a negative rate as 0. The health of
    // -1 shows as 65535, its 16 bits read unsigned.
    EXPECT_EQ(heartbeatDetail(scene, 59.5, true), "position -5,7,1024 health 65535 weapon 3 fps 60 (GPU renderer)");
    EXPECT_EQ(heartbeatDetail(scene, -1.0, false), "position -5,7,1024 health 65535 weapon 3 fps 0 (software renderer)");
}

// Matching ignores case, as COULDN'T shows, and looks for telling phrases. A bare "not" is not
// enough: "Level not found" counts, but "Weapon not available" is ordinary play and must stay out
// of the log.
TEST(Heartbeat, OnScreenProblemsAreTheTextsThatSaySomethingWentWrong) {
    struct Case {
        const wchar_t* text;
        bool problem;
    } cases[] = {
        {L"Audio device could not start", true}, {L"COULDN'T load", true},   {L"Cannot save", true},
        {L"Save failed", true},                  {L"GPU unavailable", true}, {L"Missing file", true},
        {L"Invalid password", true},             {L"Error 5", true},         {L"Level not found", true},
        {L"Door opened", false},                 {L"", false},               {L"Weapon not available", false},
    };
    for (const Case& c : cases) EXPECT_EQ(reportsProblem(c.text), c.problem) << plat::toUtf8(std::wstring(c.text));

    Scene scene;
    // The text is still there but its countdown is 0, so the countdown and not the text decides
    // whether a banner is showing.
    scene.banner = {0, L"Save failed"};
    EXPECT_EQ(onScreenText(scene), L"") << "a banner counted down is gone";
    scene.banner.countdown = 5;
    EXPECT_EQ(onScreenText(scene), L"Save failed");
    scene.menu.statusText = L"Controller disconnected";
    EXPECT_EQ(onScreenText(scene), L"Controller disconnected") << "the menu's line comes first";
}

}  // namespace
}  // namespace morvath::app
