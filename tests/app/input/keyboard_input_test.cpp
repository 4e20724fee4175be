/*
 * Sends key and character events to the main window and checks who receives them: the menu, the
 * mission brief, the photo mode, a replay, a movie or the game. rig.press sends a first press, or
 * an auto-repeat when its second argument is true. The window keeps two key tables, one for held
 * keys and one for first presses, and many tests check that a key consumed elsewhere is not left
 * in them. ShellRig is enough where no level is needed; tests that read loot, tick the world or
 * change levels use LoadedShellRig. Calls to the services are recorded in order, not carried out.
 */
#include <gtest/gtest.h>

#include "app/shell_rig.h"
#include "original/player/carried_loot.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using original::CarriedLoot;
using original::CarriedLootLayout;
using testing::LoadedShellRig;
using testing::ShellRig;

// The two tables differ in lifetime: held lasts from press to release, while pressed is set by the
// first press and stays until its reader clears it. The test clears it by hand between the first
// press and the repeats, so a repeat that set it again would show.
TEST(KeyboardInput, AHeldKeyIsPressedOnceAndHeldUntilReleased) {
    ShellRig rig;
    rig.press('W');
    EXPECT_TRUE(rig.main->keys().held('W'));
    EXPECT_TRUE(rig.main->keys().pressed('W'));
    rig.main->keys().pressedKeys.fill(0);  // the main loop took it
    rig.press('W', true);
    rig.press('W', true);
    EXPECT_TRUE(rig.main->keys().held('W'));
    EXPECT_FALSE(rig.main->keys().pressed('W')) << "auto-repeats are never first presses";
    rig.release('W');
    EXPECT_FALSE(rig.main->keys().held('W'));
}

TEST(KeyboardInput, RealKeysHideTheControllerHintsButThePadsOwnKeysDoNot) {
    ShellRig rig;
    rig.scene.menu.padInputActive = true;
    // The pad acts by sending keys through the same path as the keyboard. syntheticKeyInput marks
    // such a key while it is handled and must be down again afterwards, or the real W below could
    // not be told from the pad's.
    rig.main->sendSyntheticKey('W');
    EXPECT_TRUE(rig.scene.menu.padInputActive);
    EXPECT_FALSE(rig.main->keys().held('W')) << "the synthetic press is also let go";
    EXPECT_FALSE(rig.main->keys().syntheticKeyInput);
    rig.press('W');
    EXPECT_FALSE(rig.scene.menu.padInputActive);
}

TEST(KeyboardInput, EscapeDuringPlayPausesTheGame) {
    LoadedShellRig rig;
    rig.addAudio();
    Scene& scene = rig.scene;
    // Different numbers for each kind of loot, so that a value copied to the wrong weapon or field
    // in the menu shows up in the checks.
    const CarriedLoot loot(scene.image());
    loot.setBatteries(3);
    loot.setWord(CarriedLootLayout::kPistolRounds, 12);
    loot.setWord(CarriedLootLayout::kPistolClips, 4);
    loot.setWord(CarriedLootLayout::kFlamethrowerFuel, 250);
    scene.weapons.soundQueue = {7, 9};
    rig.main->setMouseCapture(true);

    // One key press sets off the whole pause sequence: the map is captured, waiting weapon sounds
    // are played, the mouse is released, and the loot, weapons and mission text are copied into
    // the menu, which shows these copies.
    rig.press(vk::kEscape);
    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_EQ(scene.menu.screen, "pause");
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"captureAutomap"}));
    EXPECT_EQ(rig.sounds, (std::vector<std::uint32_t>{7, 9})) << "the queued weapon sounds play at once";
    EXPECT_TRUE(scene.weapons.soundQueue.empty());
    EXPECT_FALSE(rig.main->mouseCaptured());
    EXPECT_EQ(scene.menu.batteries, 3u);
    EXPECT_EQ(scene.menu.selectedWeapon, scene.weapons.weapon);
    EXPECT_EQ(scene.menu.weaponAmmo[0], 12u);
    EXPECT_EQ(scene.menu.weaponClips[0], 4u);
    EXPECT_EQ(scene.menu.weaponAmmo[4], 250u);
    EXPECT_EQ(scene.menu.weaponClips[4], 0u) << "the flamethrower has no clips";
    EXPECT_EQ(scene.menu.weaponOwned[0], scene.weapons.ownsWeapon(0));
    EXPECT_EQ(scene.menu.missionText,
              scene.mission.name + L"\n\n" + scene.mission.plainBriefing + L"\n" + scene.mission.objectiveText());
}

TEST(KeyboardInput, ThePauseTextOfASurvivalRunNamesItsMode) {
    LoadedShellRig rig;
    rig.scene.survival.runActive = true;
    rig.scene.survival.pack.waves = 12;
    rig.press(vk::kEscape);
    EXPECT_EQ(rig.scene.menu.missionText, L"Classic Survival\n\n12 waves. Defeat the Queen to win.");
    // Closed by hand, because with the menu open the next Escape would go to the menu instead of
    // pausing. The second pause must build the text anew for the changed mode, here without the
    // number of waves.
    rig.scene.menu.menuOpen = false;
    rig.scene.survival.pack.mode = "queens-revenge";
    rig.press(vk::kEscape);
    EXPECT_EQ(rig.scene.menu.missionText, L"Dirov'i Ravoder!\n\nDefeat all five Queens.");
}

TEST(KeyboardInput, EscapeInPhotoModeOnlyLeavesPhotoMode) {
    ShellRig rig;
    rig.scene.photo.active = true;
    // W is held while the camera is in use. Leaving the mode has to let it go, or the player would
    // walk off as soon as play resumes.
    rig.press('W');
    rig.press(vk::kEscape);
    EXPECT_FALSE(rig.scene.photo.active);
    EXPECT_EQ(rig.scene.banner.text, L"Resumed gameplay");
    EXPECT_FALSE(rig.scene.menu.menuOpen);
    EXPECT_FALSE(rig.main->keys().held('W'));
}

TEST(KeyboardInput, DuringReplayPlaybackKeysControlThePlayback) {
    ShellRig rig;
    rig.addAudio();
    rig.scene.replayPlayingBack = true;
    // Space and Enter both toggle the pause. The repeat in between must not count, since a key
    // held down would otherwise switch the playback on and off.
    rig.press(vk::kSpace);
    EXPECT_TRUE(rig.scene.replayFile.paused);
    EXPECT_TRUE(rig.gameplayPaused());
    rig.press(vk::kEnter, true);
    EXPECT_TRUE(rig.scene.replayFile.paused) << "repeats are ignored";
    rig.press(vk::kEnter);
    EXPECT_FALSE(rig.scene.replayFile.paused);
    rig.press('W');
    EXPECT_FALSE(rig.main->keys().held('W')) << "other keys are ignored";

    // Photo mode takes the mouse and pauses the game by itself; the replay's own pause was lifted
    // just before, so the pause seen here comes from photo mode.
    rig.press('P');
    EXPECT_TRUE(rig.scene.photo.active) << "always allowed during a replay";
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"placePhotoCameraAtView"}));
    EXPECT_TRUE(rig.main->mouseCaptured());
    EXPECT_TRUE(rig.gameplayPaused());

    // Escape has two meanings here, and photo mode is handled first. Only the second Escape, with
    // photo mode off, ends the playback.
    rig.press(vk::kEscape);  // photo mode is on: it only leaves photo mode
    EXPECT_TRUE(rig.scene.replayPlayingBack);
    EXPECT_FALSE(rig.main->mouseCaptured()) << "back to the replay's own state";
    EXPECT_FALSE(rig.gameplayPaused());
    // Written straight into the table, because presses are not recorded during playback. Ending
    // the replay has to clear it.
    rig.main->keys().heldKeys[vk::kRightButton] = 1;  // pressed while the replay played
    rig.press(vk::kEscape);
    EXPECT_EQ(rig.services.named("endReplayPlayback").size(), 1u);
    EXPECT_FALSE(rig.main->keys().held(vk::kRightButton)) << "it does not act in the next game";
}

TEST(KeyboardInput, AMovieIsSkippedOnlyAfterAQuarterSecond) {
    ShellRig rig;
    rig.scene.moviePlaying = true;
    rig.scene.moviePlayer.playing = true;
    // The limit is 0.25 s and includes the value itself: at 0.2 the key is dropped, at exactly
    // 0.25 a first press of Space or Escape ends the movie.
    rig.scene.moviePlayer.time = 0.2;
    rig.press(vk::kSpace);
    EXPECT_TRUE(rig.scene.moviePlayer.playing) << "too early: lost, not queued";
    rig.scene.moviePlayer.time = 0.25;
    rig.press(vk::kSpace, true);
    EXPECT_TRUE(rig.scene.moviePlayer.playing) << "a repeat never skips";
    rig.press('W');
    EXPECT_TRUE(rig.scene.moviePlayer.playing);
    EXPECT_FALSE(rig.main->keys().held('W'));
    rig.press(vk::kEscape);
    EXPECT_FALSE(rig.scene.moviePlayer.playing);
    EXPECT_FALSE(rig.scene.menu.menuOpen) << "no pause menu under a movie";
}

TEST(KeyboardInput, TheLevelExitFadeIgnoresKeys) {
    ShellRig rig;
    // The fade swallows both kinds of key: Escape opens no pause menu and W is not recorded as
    // held, so nothing carries over from the fade.
    rig.scene.exitFadeActive = true;
    rig.press(vk::kEscape);
    rig.press('W');
    EXPECT_FALSE(rig.scene.menu.menuOpen);
    EXPECT_FALSE(rig.main->keys().held('W'));
}

TEST(KeyboardInput, PTogglesPhotoModeWhereAllowedAndOtherwiseActsAsAnOrdinaryKey) {
    ShellRig rig;
    rig.playing();
    rig.press('W');
    rig.press('P');
    EXPECT_TRUE(rig.scene.photo.active);
    EXPECT_FALSE(rig.main->keys().held('W')) << "entering clears the keys";
    // F2 works as a second photo mode key and leaves the mode that P entered.
    rig.press(vk::function(2));
    EXPECT_FALSE(rig.scene.photo.active);

    // When photo mode is refused the key is not swallowed: P falls through and is recorded as a
    // first press like any other.
    rig.scene.player.health = 0;  // no photo mode for the dead
    rig.press('P');
    EXPECT_FALSE(rig.scene.photo.active);
    EXPECT_TRUE(rig.main->keys().pressed('P'));
}

TEST(KeyboardInput, WithAMenuOpenKeysGoToTheMenuAndPIsJustALetter) {
    ShellRig rig;
    rig.playing();
    rig.scene.menu.menuOpen = true;  // the photo rule refuses under a menu
    // The command that the recorded menuHandleKey gives back; the window has to pass it on to
    // runMenuCommand. Key 80 is P. The repeated Down that follows leaves no call at all.
    rig.services.nextCommand = 19;
    rig.press('P');
    rig.press(vk::kDown, true);
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"menuHandleKey 80", "runMenuCommand 19"}));
    EXPECT_FALSE(rig.scene.photo.active);
    EXPECT_FALSE(rig.main->keys().held('P'));
}

// The toggle is only recorded and opens nothing, so the test sets the menu state itself. Three
// situations are covered: no menu, the map screen, and another screen, where M is plain menu input
// with key code 77.
TEST(KeyboardInput, MOpensTheMapOutsideMenusAndClosesItOnTheMapScreen) {
    ShellRig rig;
    rig.press('M');
    rig.scene.menu.menuOpen = true;
    rig.scene.menu.screen = "map";
    rig.press('M');
    rig.scene.menu.screen = "options";
    rig.press('M');
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"toggleAutomap", "toggleAutomap", "menuHandleKey 77", "runMenuCommand 0"}));
}

TEST(KeyboardInput, EnterOnATypingBriefShowsAllOfItAndASecondEnterClosesIt) {
    ShellRig rig;
    Scene& scene = rig.scene;
    // The marker character and the blank are not counted, which leaves five. At 25 ms a character,
    // 100 ms show four of them, so the brief is still typing and the first Enter only reveals the
    // rest.
    scene.mission.markedBriefing = L"\x01Go now";  // five characters above the blank
    scene.mission.briefShowing = 1;
    scene.briefStartTick = rig.clock.tickMs() - 100;  // four characters typed
    // The fire state and the mouse button are set beforehand to show that Enter on the brief
    // clears both, so that no shot follows from a button held earlier.
    scene.fireHeld = true;
    rig.main->keys().heldKeys[vk::kLeftButton] = 1;
    rig.press(vk::kEnter);
    EXPECT_TRUE(scene.briefRevealed);
    EXPECT_EQ(scene.mission.briefShowing, 1);
    EXPECT_FALSE(scene.fireHeld);
    EXPECT_FALSE(rig.main->keys().held(vk::kLeftButton));
    rig.press(vk::kEnter);
    EXPECT_EQ(scene.mission.briefShowing, 0);
}

TEST(KeyboardInput, EnterOnAFullyTypedBriefClosesItAtOnce) {
    ShellRig rig;
    rig.scene.mission.markedBriefing = L"Go";
    rig.scene.mission.briefShowing = 1;
    // 50 ms at 25 ms a character cover both letters. Nothing is left to reveal, so a single Enter
    // closes the brief and briefRevealed stays false.
    rig.scene.briefStartTick = rig.clock.tickMs() - 50;  // two characters: all typed
    rig.press(vk::kEnter);
    EXPECT_EQ(rig.scene.mission.briefShowing, 0);
    EXPECT_FALSE(rig.scene.briefRevealed);
}

TEST(KeyboardInput, TheObjectivesKeyTogglesTheBrief) {
    ShellRig rig;
    // A brief called up with the objectives key is shown whole at once: briefRevealed is set with
    // it, so nothing is typed out.
    rig.press('B');
    EXPECT_EQ(rig.scene.mission.briefShowing, 1);
    EXPECT_TRUE(rig.scene.briefRevealed);
    rig.press('B');
    EXPECT_EQ(rig.scene.mission.briefShowing, 0);
}

TEST(KeyboardInput, EnterOnAFinishedLevelOpensTheResults) {
    LoadedShellRig rig;
    // A passed mission gives Enter another meaning: it opens the results screen. The game counts
    // as still in progress there, and the mouse is released for the menu.
    rig.scene.missionPassed = true;
    rig.scene.mission.missionIndex = 14;
    rig.main->setMouseCapture(true);
    rig.press(vk::kEnter);
    EXPECT_TRUE(rig.scene.menu.menuOpen);
    EXPECT_TRUE(rig.scene.menu.gameInProgress);
    EXPECT_EQ(rig.scene.menu.screen, "results");
    EXPECT_EQ(rig.scene.menu.passThreshold, 26u) << "mission 14 needs 26 %";
    EXPECT_FALSE(rig.main->mouseCaptured());
}

TEST(KeyboardInput, EnterAndTheObjectivesKeyDoNothingDuringASurvivalRun) {
    ShellRig rig;
    rig.scene.survival.runActive = true;
    // The brief is showing, so outside a Survival run either key would act on it. Here it must
    // stay as it is, and Enter must not be left behind as held.
    rig.scene.mission.briefShowing = 1;
    rig.press(vk::kEnter);
    rig.press('B');
    EXPECT_EQ(rig.scene.mission.briefShowing, 1);
    EXPECT_FALSE(rig.main->keys().held(vk::kEnter));
}

TEST(KeyboardInput, TheCoopHostConfirmsTheStartFromTheBrief) {
    ShellRig rig;
    // In a co-op campaign both keys ask for the common start instead of closing the brief. The
    // brief stays up, because the request is only passed on to the service.
    rig.scene.coopCampaign = true;
    rig.scene.mission.briefShowing = 1;
    rig.press(vk::kEnter);
    rig.press('B');
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"confirmCoopStart", "confirmCoopStart"}));
    EXPECT_EQ(rig.scene.mission.briefShowing, 1);
}

TEST(KeyboardInput, WeaponKeysSelectOwnedWeaponsAndNameTheOthersUnavailable) {
    LoadedShellRig rig;
    Scene& scene = rig.scene;
    const CarriedLoot loot(scene.image());
    // Only the first two weapons are owned. Key 4 stands for index 3 and gives the message; key 2
    // stands for index 1.
    loot.setFlags(static_cast<std::uint16_t>(CarriedLootLayout::kOwnsPistol | CarriedLootLayout::kOwnsShotgun));
    rig.main->setMouseCapture(true);
    rig.press('4');
    EXPECT_EQ(scene.banner.text, L"Weapon not available");
    EXPECT_EQ(scene.banner.countdown, 45u);
    rig.press('2');
    EXPECT_EQ(scene.weapons.weapon, 1u);
    EXPECT_EQ(scene.banner.text, scene.weapons.weaponName());
    // From weapon 1 the next owned one is weapon 0: the weapons that are not owned are skipped and
    // the search wraps round.
    rig.press('Q');  // next weapon
    EXPECT_EQ(scene.weapons.weapon, 0u);

    // The old banner is removed first, so that an empty text proves the ignored key showed
    // nothing.
    scene.banner = {};
    rig.main->setMouseCapture(false);
    rig.press('2');
    EXPECT_EQ(scene.weapons.weapon, 0u) << "weapon keys need the mouse captured";
    EXPECT_TRUE(scene.banner.text.empty());
}

// The brief serves as the sign of a restart, because starting the campaign level shows it again.
// It is therefore closed before each press, and a 0 afterwards means that nothing was restarted.
TEST(KeyboardInput, RestartStartsTheModeAgainWhileThePlayerLives) {
    LoadedShellRig rig;
    Scene& scene = rig.scene;
    ASSERT_NE(scene.player.health, 0);
    scene.mission.briefShowing = 0;
    rig.press('R', true);
    EXPECT_EQ(scene.mission.briefShowing, 0) << "a repeat restarts nothing";
    rig.press('R');
    EXPECT_EQ(scene.mission.briefShowing, 1) << "the campaign level starts again with its brief";
    scene.mission.briefShowing = 0;
    scene.player.health = 0;
    rig.press('R');
    EXPECT_EQ(scene.mission.briefShowing, 0) << "not while dead";
    // Health is put back so that the co-op campaign is the only thing left that can refuse the
    // restart.
    scene.player.health = 100;
    scene.coopCampaign = true;
    rig.press('R');
    EXPECT_EQ(scene.mission.briefShowing, 0) << "not in a co-op campaign";
}

TEST(KeyboardInput, UseLatchesAndF9TogglesTheDeveloperOverlay) {
    ShellRig rig;
    rig.press('E');
    EXPECT_TRUE(rig.scene.useRequest);
    rig.press(vk::function(9));
    rig.press(vk::function(9), true);
    rig.press(vk::function(9), true);
    EXPECT_TRUE(rig.scene.developerOverlay) << "F9 toggles on repeats too";
}

TEST(KeyboardInput, PageDownAndPageUpStepThroughTheInstalledLevelsWrapping) {
    LoadedShellRig rig;
    Scene& scene = rig.scene;
    // With two entries each step can be followed by hand: Page Down goes to entry 1 and then wraps
    // to 0, and Page Up from 0 wraps back to 1.
    scene.installedLevels = {fixtures::gameLevelPath(rig.root, "111"), fixtures::gameLevelPath(rig.root, "122")};
    rig.press(vk::kPageDown);
    EXPECT_EQ(scene.levelPath, scene.installedLevels[1]);
    EXPECT_EQ(scene.mission.levelCode, "122");
    EXPECT_EQ(scene.mission.briefShowing, 1);
    rig.press(vk::kPageDown);
    EXPECT_EQ(scene.levelPath, scene.installedLevels[0]);
    rig.press(vk::kPageUp);
    EXPECT_EQ(scene.levelPath, scene.installedLevels[1]);

    scene.survival.runActive = true;
    rig.press(vk::kPageUp);
    EXPECT_EQ(scene.levelPath, scene.installedLevels[1]) << "not during a Survival run";
}

// A level that is not in the list counts as its first entry: Page Up wraps to the last, Page Down
// goes to the second.
TEST(KeyboardInput, PageKeysFromALevelOutsideTheListStartAtTheFirstEntry) {
    LoadedShellRig rig;
    Scene& scene = rig.scene;
    // Only the first two become the installed list; the third is loaded but left out of it. The
    // list is made of two entries, so one step in either direction from entry 0 ends at levels[1].
    const std::vector<std::filesystem::path> levels = {fixtures::gameLevelPath(rig.root, "113"),
                                                       fixtures::gameLevelPath(rig.root, "122"),
                                                       fixtures::gameLevelPath(rig.root, "111")};
    for (const std::uint32_t key : {vk::kPageUp, vk::kPageDown}) {
        scene.installedLevels = {levels[0], levels[1]};
        scene.levelPath = levels[2];
        scene.load(false);
        // The load itself settles the index: a path that is not found gives 0, and the page keys
        // step from there.
        ASSERT_EQ(scene.levelIndex, 0);
        rig.press(key);
        EXPECT_EQ(scene.levelPath, levels[1]) << key;
    }
}

// Characters are separate events from key presses. The first one arrives with no menu open and is
// dropped; the second is passed on by its code, 55 for '7'.
TEST(KeyboardInput, CharactersGoToAnOpenMenuOnly) {
    ShellRig rig;
    rig.send(plat::Event::character(u'a'));
    rig.scene.menu.menuOpen = true;
    rig.send(plat::Event::character(u'7'));
    EXPECT_EQ(rig.services.calls, (testing::CallLog{"menuTypeChar 55"}));
}

// The starting values give every key something to change: a roll of 300 to level and a blur of 10
// that moves by 5 either way, to 15 or 5. The field of view starts at 70 and also moves by 5. A
// case with an empty text and 0 frames changes its setting without a banner.
TEST(PhotoKeys, EachKeyOfTheTableChangesItsSettingWithItsBanner) {
    struct Case {
        const char* name;
        std::uint32_t key;
        std::wstring banner;
        std::uint32_t frames;
        bool (*check)(const PhotoModeState&);
    } cases[] = {
        {"Right widens the view", vk::kRight, L"FOV: 75\u00B0", 45, [](const PhotoModeState& p) { return p.fov == 75.0; }},
        {"[ narrows it", vk::kLeftBracket, L"FOV: 65\u00B0", 45, [](const PhotoModeState& p) { return p.fov == 65.0; }},
        {"F cycles the filter", 'F', L"Filter: Noir (B&W)", 60, [](const PhotoModeState& p) { return p.filter == 1; }},
        {"G cycles the grid", 'G', L"Grid: Rule of Thirds", 60, [](const PhotoModeState& p) { return p.grid == 1; }},
        {"H hides the guides", 'H', L"", 0, [](const PhotoModeState& p) { return !p.guidesVisible; }},
        {"L lights the fill light", 'L', L"Studio Fill Light: ON", 60, [](const PhotoModeState& p) { return p.fillLight; }},
        {"R levels the roll", 'R', L"Camera Roll Reset", 45, [](const PhotoModeState& p) { return p.roll == 0; }},
        {"/ deepens the blur", vk::kSlash, L"", 0, [](const PhotoModeState& p) { return p.dofPercent == 15; }},
        {", lessens it", vk::kComma, L"", 0, [](const PhotoModeState& p) { return p.dofPercent == 5; }},
    };
    for (const auto& c : cases) {
        ShellRig rig;
        rig.scene.photo.active = true;
        rig.scene.photo.roll = 300;
        rig.scene.photo.dofPercent = 10;
        rig.press(c.key);
        EXPECT_TRUE(c.check(rig.scene.photo)) << c.name;
        EXPECT_EQ(rig.scene.photo.bannerText, c.banner) << c.name;
        EXPECT_EQ(rig.scene.photo.bannerFrames, c.frames) << c.name;
        // A key used for a setting must not be marked held, or it could also steer the camera.
        EXPECT_FALSE(rig.main->keys().held(c.key)) << c.name;
    }
}

TEST(PhotoKeys, SettingsStopAtTheirLimitsAndWrap) {
    ShellRig rig;
    PhotoModeState& photo = rig.scene.photo;
    photo.active = true;
    // The field of view stops at 15 and 120, while filter and grid wrap: after filter 6 and grid 2
    // comes 0.
    photo.fov = 120.0;
    rig.press(vk::kRightBracket);
    EXPECT_EQ(photo.fov, 120.0);
    photo.fov = 15.0;
    rig.press(vk::kLeft);
    EXPECT_EQ(photo.fov, 15.0);
    photo.filter = 6;
    rig.press('F');
    EXPECT_EQ(photo.filter, 0u);
    photo.grid = 2;
    rig.press('G');
    EXPECT_EQ(photo.grid, 0u);
    EXPECT_EQ(photo.bannerText, L"Grid: Off");
    // The step of 5 is cut at the ends: 98 + 5 becomes 100. Going down, 3 - 5 must stop at 0 and
    // not pass below it.
    photo.dofPercent = 98;
    rig.press(vk::kSlash);
    EXPECT_EQ(photo.dofPercent, 100u);
    photo.dofPercent = 3;
    rig.press(vk::kComma);
    EXPECT_EQ(photo.dofPercent, 0u);
}

TEST(PhotoKeys, RepeatsAndOtherKeysOnlySteerTheCameraAndCapturesTakeFirstPresses) {
    ShellRig rig;
    rig.scene.photo.active = true;
    // Only the first press of Right changes the field of view. A repeat leaves it at 70 but marks
    // the key held, and the camera is steered by held keys.
    rig.press(vk::kRight, true);
    EXPECT_EQ(rig.scene.photo.fov, 70.0);
    EXPECT_TRUE(rig.main->keys().held(vk::kRight));
    EXPECT_FALSE(rig.main->keys().pressed(vk::kRight));
    rig.press('W');
    EXPECT_TRUE(rig.main->keys().pressed('W'));
    // Enter, F12 and Print Screen each take a picture on their first press, which makes three. The
    // repeated Enter adds none, so holding the key does not fill the disk.
    rig.press(vk::kEnter);
    rig.press(vk::kEnter, true);
    rig.press(vk::function(12));
    rig.press(vk::kPrintScreen);
    EXPECT_EQ(rig.services.named("capturePhoto").size(), 3u);
    EXPECT_TRUE(rig.main->keys().held(vk::kEnter)) << "a held capture key is only marked held";
    EXPECT_FALSE(rig.scene.menu.menuOpen);
}

// Photo mode stops the world, and T lets it run for exactly one tick. The banner names the counter
// after the step, so a counter of n gives "Tick n + 1".
TEST(PhotoKeys, TAdvancesOneStepOutsideReplays) {
    LoadedShellRig rig;
    rig.scene.photo.active = true;
    const std::uint32_t before = rig.scene.worldTickCounter;
    rig.press('T');
    EXPECT_EQ(rig.scene.worldTickCounter, before + 1);
    EXPECT_EQ(rig.scene.photo.bannerText, L"Frame Advanced (Tick " + std::to_wstring(before + 1) + L")");
    EXPECT_EQ(rig.scene.photo.bannerFrames, 45u);

    rig.scene.replayPlayingBack = true;
    // The full stop is a step key too. During playback it is refused, so the counter stays put and
    // the key is recorded as an ordinary first press.
    rig.press(vk::kPeriod);
    EXPECT_EQ(rig.scene.worldTickCounter, before + 1) << "a replay does not step";
    EXPECT_TRUE(rig.main->keys().pressed(vk::kPeriod));
}

}  // namespace
}  // namespace morvath::app
