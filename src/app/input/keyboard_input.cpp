// Keyboard input: a key press decides its meaning by a fixed order over the program's modes
// (replay playback, movie, photo mode, menu, co-op briefing, play).

#include <algorithm>
#include <cmath>
#include <string>

#include "app/window/main_window.h"
#include "frame/photo_mode.h"
#include "frontend/menu_navigation.h"
#include "modes/mode_selection.h"
#include "original/player/carried_loot.h"
#include "platform/window/virtual_keys.h"
#include "render/photo/photo_mode_state.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using original::CarriedLootLayout;

// Loaded into the game banner's countdown; photo mode's banner has its own counter and lengths.
constexpr std::uint32_t kBannerTicks = 45;
constexpr std::uint32_t kPhotoShortBanner = 45;  // presented frames
constexpr std::uint32_t kPhotoLongBanner = 60;
constexpr double kMovieSkipAfterSeconds = 0.25;
// The briefing's typing speed, 40 visible characters a second, used to tell whether Enter arrives
// before the text is complete.
constexpr std::uint64_t kBriefMillisecondsPerCharacter = 25;
constexpr double kFovStep = 5.0;
constexpr double kFovMin = 15.0;
constexpr double kFovMax = 120.0;
constexpr std::uint32_t kDofStep = 5;

// The pause screen's weapon figures, weapons 0 pistol .. 4 flamethrower; no clips where 0.
constexpr std::uint32_t kWeaponRounds[5] = {CarriedLootLayout::kPistolRounds, CarriedLootLayout::kShotgunShells,
                                            CarriedLootLayout::kCarbineRounds, CarriedLootLayout::kAutogunRounds,
                                            CarriedLootLayout::kFlamethrowerFuel};
// Zero means that the weapon has no clips, so pauseGame tests for it before using the entry to
// read the loot.
constexpr std::uint32_t kWeaponClips[5] = {CarriedLootLayout::kPistolClips, 0, CarriedLootLayout::kCarbineClips,
                                           CarriedLootLayout::kAutogunClips, 0};

bool isPhotoToggle(std::uint32_t code) { return code == vk::function(2) || code == vk::letter('P'); }

// Drops the fraction, so 62.9 is shown as 62.
std::wstring wholeNumber(double value) { return std::to_wstring(static_cast<long long>(value)); }

}  // namespace

// The flag stays set through both events, so onKeyDown does not take the press for a real key and
// switch the prompts away from the pad. The key up clears the held mark at once, but the pressed
// mark stays for the main loop to find.
void MainWindow::sendSyntheticKey(std::uint32_t virtualKey) {
    keys_.syntheticKeyInput = true;
    handle(plat::Event::keyDown(virtualKey));
    handle(plat::Event::keyUp(virtualKey));
    keys_.syntheticKeyInput = false;
}

// Replaces a banner still on screen and starts its time again.
void MainWindow::banner(std::wstring text) {
    scene_.banner.text = std::move(text);
    scene_.banner.countdown = kBannerTicks;
}

void MainWindow::photoBanner(std::wstring text, std::uint32_t frames) {
    scene_.photo.bannerText = std::move(text);
    scene_.photo.bannerFrames = frames;
}

// The first mode that claims a key ends its handling, so the order of these tests is the rule for
// what a key means. Moving one changes which keys still work in the modes below it.
void MainWindow::onKeyDown(std::uint32_t vk, bool repeat) {
    const bool first = !repeat;
    // A replay takes the keyboard completely unless photo mode lies over it; then the ordinary
    // path below handles the keys.
    if (scene_.replayPlayingBack && !scene_.photo.active) {
        if (first) replayKeyDown(vk);
        return;
    }
    // A real key brings back the keyboard prompts, while keys sent by the pad leave its prompts
    // on.
    if (!keys_.syntheticKeyInput) scene_.menu.padInputActive = false;

    // Stands before the movie, fade and menu tests, so it works in all of those; a repeat is
    // swallowed so that holding it does not flicker.
    if (vk == vk::function(10)) {
        if (first) togglePerformanceDisplay();
        return;
    }
    if (vk == vk::kPrintScreen && !scene_.photo.active) {  // in photo mode it takes a photo
        if (first) requestScreenshot();
        return;
    }
    // Every other key is swallowed too, so nothing typed during a movie acts in the game behind
    // it.
    if (moviePlayingOrQueued()) {
        // Presses before a quarter second of the movie are lost, not kept for later.
        if (first && (vk == vk::kEnter || vk == vk::kEscape || vk == vk::kSpace) &&
            scene_.moviePlayer.time >= kMovieSkipAfterSeconds) {
            scene_.moviePlayer.playing = false;
        }
        return;
    }
    // Keys are dropped while the exit fades. Playback is excepted, which at this point means photo
    // mode over a replay.
    if (!scene_.replayPlayingBack && scene_.exitFadeActive) return;

    bool ordinary = false;  // the photo key that may not enter photo mode acts as a plain key
    // When neither leaving nor entering applies, for example P in a menu that does not permit
    // photo mode, the key skips the automap and photo steps and goes on to the menu or the game.
    if (isPhotoToggle(vk) && first) {
        if (scene_.photo.active) {
            leavePhotoMode();
            return;
        }
        if (canEnterPhotoMode(scene_)) {
            enterPhotoMode(scene_);
            // Keys held in play must not start moving the free camera.
            keys_.clear();
            return;
        }
        ordinary = true;
    }
    if (!ordinary) {
        if (!scene_.photo.active) {
            // With any other menu open, M goes to that menu as a plain key.
            if (vk == vk::letter('M') && first && (!scene_.menu.menuOpen || scene_.menu.screen == "map")) {
                services_.toggleAutomap();
                return;
            }
        } else if (photoKeyDown(vk, first)) {
            return;
        }
    }

    if (scene_.menu.menuOpen) {
        // Repeats stop here, so holding Enter does not run one menu command after another.
        if (first) services_.runMenuCommand(services_.menuHandleKey(vk));
        return;
    }
    const std::uint32_t objectives = scene_.menu.keyBindings[KeyAction::Objectives];
    // The co-op briefing is confirmed through the services, so this must come before the branch in
    // which Enter simply closes a briefing.
    if (scene_.coopCampaign && scene_.mission.briefShowing != 0 && first && (vk == vk::kEnter || vk == objectives)) {
        services_.confirmCoopStart();
        return;
    }
    // A survival run swallows these keys without acting on them.
    if (first && (vk == vk::kEnter || vk == objectives)) {
        if (!scene_.survival.runActive) briefKeyDown(vk);
        return;
    }
    // Needs no test for repeats: after the first press the menu is open, and the menu branch takes
    // the rest.
    if (vk == vk::kEscape) {
        pauseGame();
        return;
    }
    playKeyDown(vk, first);
}

void MainWindow::replayKeyDown(std::uint32_t vk) {
    if (vk == vk::kEnter || vk == vk::kSpace) {
        scene_.replayFile.paused = !scene_.replayFile.paused;
        // The sound follows the new state, so it stops and resumes with the picture.
        if (scene_.audio) scene_.audio->setGameplayPaused(scene_.replayFile.paused);
    } else if (vk == vk::kEscape) {
        services_.endReplayPlayback();
        keys_.clear();  // buttons pressed while the replay played do not act in the next game
    } else if (isPhotoToggle(vk)) {
        enterPhotoMode(scene_);  // always allowed while a replay plays
        services_.placePhotoCameraAtView();
        // Capturing first: the capture's own sound rule would otherwise resume the replay's sound.
        setMouseCapture(true);
        if (scene_.audio) scene_.audio->setGameplayPaused(true);
    }
}

// Photo mode's keys; false when the key goes on to the menu step (never while photo mode is on,
// since every key ends here).
bool MainWindow::photoKeyDown(std::uint32_t vk, bool first) {
    PhotoModeState& photo = scene_.photo;
    if (vk == vk::kEscape) {
        leavePhotoMode();
        return true;
    }
    // Commands act on the first press only. Repeats fall through to the key table, as do keys with
    // no command.
    if (first) {
        if (vk == vk::kLeft || vk == vk::kLeftBracket || vk == vk::kRight || vk == vk::kRightBracket) {
            const double step = (vk == vk::kLeft || vk == vk::kLeftBracket) ? -kFovStep : kFovStep;
            // Steps of 5 stop at the ends: from 118 the field of view goes to 120, not 123.
            photo.fov = std::clamp(photo.fov + step, kFovMin, kFovMax);
            photoBanner(L"FOV: " + wholeNumber(photo.fov) + L"\u00B0", kPhotoShortBanner);
            return true;
        }
        if (vk == vk::letter('F')) {
            photo.filter = (photo.filter + 1) % kPhotoFilterCount;
            photoBanner(L"Filter: " + std::wstring(photoFilterLongLabel(photo.filter)), kPhotoLongBanner);
            return true;
        }
        if (vk == vk::letter('G')) {
            photo.grid = (photo.grid + 1) % kPhotoGridCount;
            photoBanner(std::wstring(photoGridLabel(photo.grid)), kPhotoLongBanner);
            return true;
        }
        if (vk == vk::letter('H')) {
            photo.guidesVisible = !photo.guidesVisible;
            return true;
        }
        if (vk == vk::letter('L')) {
            photo.fillLight = !photo.fillLight;
            photoBanner(photo.fillLight ? L"Studio Fill Light: ON" : L"Studio Fill Light: OFF", kPhotoLongBanner);
            return true;
        }
        if (vk == vk::letter('R')) {
            photo.roll = 0;
            photoBanner(L"Camera Roll Reset", kPhotoShortBanner);
            return true;
        }
        if (vk == vk::kComma) {
            // The value is unsigned, so anything below one step goes to 0 instead of wrapping to a
            // huge number.
            photo.dofPercent = photo.dofPercent >= kDofStep ? photo.dofPercent - kDofStep : 0;
            return true;
        }
        if (vk == vk::kSlash) {
            photo.dofPercent = std::min<std::uint32_t>(100, photo.dofPercent + kDofStep);
            return true;
        }
        // Runs one world tick by hand. During a replay the test fails and the key merely lands in
        // the key table.
        if ((vk == vk::letter('T') || vk == vk::kPeriod) && !scene_.replayPlayingBack) {
            scene_.tick(0.0, 0.0, false);
            photoBanner(L"Frame Advanced (Tick " + std::to_wstring(scene_.worldTickCounter) + L")", kPhotoShortBanner);
            return true;
        }
        if (vk == vk::kEnter || vk == vk::function(12) || vk == vk::kPrintScreen) {
            services_.capturePhoto();
            return true;
        }
    }
    // Everything else only moves the free camera, which the main loop steers from the key state.
    if (vk < keys_.heldKeys.size()) {
        // A repeat renews the held mark but is not counted as a new press. The size test above
        // keeps larger codes from writing past the tables.
        keys_.heldKeys[vk] = 1;
        if (first) keys_.pressedKeys[vk] = 1;
    }
    return true;
}

void MainWindow::leavePhotoMode() {
    // The namespace is spelled out because the bare name would find this member function instead
    // of the free one.
    morvath::leavePhotoMode(scene_);
    if (scene_.replayPlayingBack) {
        // Entering photo mode from a replay captured the mouse, so leaving releases it. The sound
        // is set afterwards, because a change of capture can affect it; a replay that was paused
        // before stays silent.
        setMouseCapture(false);
        if (scene_.audio) scene_.audio->setGameplayPaused(scene_.replayFile.paused);
    }
    // Camera keys still held must not carry over into play or the replay.
    keys_.clear();
}

// Enter has three outcomes, tested in this order: results after a passed mission, then completing
// a briefing still being typed, then closing it. The objectives key only shows or hides it.
void MainWindow::briefKeyDown(std::uint32_t vk) {
    Mission& mission = scene_.mission;
    if (vk == vk::kEnter && scene_.missionPassed) {
        openMain(scene_.menu, true);
        openResults(scene_.menu, mission.levelStats(), mission.objectivesMet(),
                    static_cast<std::uint32_t>(Mission::passThreshold(mission.missionIndex)));
        setMouseCapture(false);
        return;
    }
    if (vk == vk::kEnter) {
        // Only characters above a space count as typed. With 200 of them, Enter after 3 seconds
        // finds 120 shown and reveals the rest; after 5 seconds the count reaches 200, so Enter
        // closes the briefing.
        const std::uint64_t elapsed = platform_.clock.tickMs() - scene_.briefStartTick;
        const auto shown = static_cast<std::size_t>(
            std::count_if(mission.markedBriefing.begin(), mission.markedBriefing.end(), [](wchar_t c) { return c > L' '; }));
        if (mission.briefShowing != 0 && !scene_.briefRevealed && elapsed / kBriefMillisecondsPerCharacter < shown) {
            scene_.briefRevealed = true;  // the typing is skipped
        } else {
            mission.briefShowing = 0;
        }
    } else {
        mission.briefShowing = mission.briefShowing != 0 ? 0 : 1;
        // Text called up by this key appears whole, without the typing.
        scene_.briefRevealed = true;
    }
    // Both marks of a held fire button are cleared, so a press made over the briefing does not
    // carry on into play.
    scene_.fireHeld = false;
    keys_.heldKeys[vk::kLeftButton] = 0;
}

// Copies the figures the pause screen shows into the menu once, so they stand for the moment of
// pausing.
void MainWindow::pauseGame() {
    KelvarinWeapons& weapons = scene_.weapons;
    weapons.resetAnimation();
    if (scene_.audio) {
        // Sounds still waiting are handed to the audio before the queue is emptied; without audio
        // they are simply dropped.
        for (const std::uint32_t slot : weapons.soundQueue) scene_.audio->playExclusive(slot, false);
    }
    weapons.soundQueue.clear();
    openPause(scene_.menu);

    Menu& menu = scene_.menu;
    const original::CarriedLoot loot(scene_.image());
    menu.batteries = loot.batteries();
    menu.selectedWeapon = weapons.weapon;
    for (std::uint32_t k = 0; k < 5; ++k) {
        menu.weaponOwned[k] = weapons.ownsWeapon(k);
        menu.weaponAmmo[k] = loot.word(kWeaponRounds[k]);
        // The zero entry must not be used as a position in the loot, so weapons without clips get
        // 0 directly.
        menu.weaponClips[k] = kWeaponClips[k] != 0 ? loot.word(kWeaponClips[k]) : 0;
    }
    if (scene_.survival.runActive) {
        menu.missionText = scene_.survival.isDirovRavoder()
                               ? std::wstring(L"Dirov'i Ravoder!\n\nDefeat all five Queens.")
                               : L"Classic Survival\n\n" + std::to_wstring(scene_.survival.pack.waves) +
                                     L" waves. Defeat the Queen to win.";
    } else {
        const Mission& mission = scene_.mission;
        menu.missionText = mission.name + L"\n\n" + mission.plainBriefing + L"\n" + mission.objectiveText();
    }
    services_.captureAutomap();
    setMouseCapture(false);
}

// Called only when no other mode has taken the key. Weapon change, restart, use and level change
// are separate tests, so a key bound to two of them does both.
void MainWindow::playKeyDown(std::uint32_t vk, bool first) {
    if (vk == vk::function(9)) {
        scene_.developerOverlay = !scene_.developerOverlay;
        return;
    }
    // Both tables are filled even for keys with a command below, since the main loop reads them
    // too. A repeat sets the held mark again, so a key kept down through a clear of the tables
    // comes back as held but not as pressed.
    if (vk < keys_.heldKeys.size()) {
        keys_.heldKeys[vk] = 1;
        if (first) keys_.pressedKeys[vk] = 1;
    }
    if (!first) return;
    const Menu& menu = scene_.menu;
    const bool leaperOnFace = scene_.enemies && scene_.enemies->latchedLeaper != 0;
    // No weapon change is tried, and no banner shown, while the mouse is free or a leaper is
    // latched on.
    if (mouseCaptured_ && !leaperOnFace) {
        bool attempted = true;
        bool changed = false;
        // The digits 1 to 5 select weapons 0 to 4, so pressing 3 asks for weapon 2.
        if (vk >= vk::digit(1) && vk <= vk::digit(5)) {
            changed = scene_.weapons.selectWeapon(vk - vk::digit(1));
        } else if (vk == menu.keyBindings[KeyAction::NextWeapon]) {
            changed = scene_.weapons.cycleWeapon(+1);
        } else {
            attempted = false;
        }
        // Keys that are not weapon keys leave the present banner alone.
        if (attempted) banner(changed ? scene_.weapons.weaponName() : std::wstring(L"Weapon not available"));
    }
    // A dead player and a co-op campaign are excluded, so the key then does nothing here.
    if (vk == menu.keyBindings[KeyAction::Restart] && !scene_.coopCampaign && scene_.player.health != 0) {
        startSelectedMode(scene_);
    }
    if (vk == menu.keyBindings[KeyAction::Use]) scene_.useRequest = true;
    // Stepping through the levels is limited to a plain campaign level, and an empty list must be
    // ruled out because its size is the divisor below.
    if ((vk == vk::kPageUp || vk == vk::kPageDown) && !scene_.coopCampaign && !scene_.survival.runActive &&
        scene_.exterminationStage == 0 && !scene_.installedLevels.empty()) {
        const auto& levels = scene_.installedLevels;
        // Signed, because stepping back from the first level gives -1, which an unsigned type
        // would turn into a huge number.
        const auto count = static_cast<std::int64_t>(levels.size());
        // The load's level index: a level outside the list counts as its first entry.
        const std::int64_t current = scene_.levelIndex >= 0 && scene_.levelIndex < count ? scene_.levelIndex : 0;
        std::int64_t next = vk == vk::kPageDown ? current + 1 : current - 1;
        // The remainder of a negative number is negative, so the count is added and the remainder
        // taken again: with 5 levels, -1 becomes 4, the last one. Going forward, 5 becomes 0.
        next = ((next % count) + count) % count;
        scene_.levelPath = levels[static_cast<std::size_t>(next)];
        scene_.load(false);
        // Set after the load, so the new level opens with its briefing whatever the load left
        // there.
        scene_.mission.briefShowing = 1;
    }
}

// The pressed mark is left alone, so a key tapped and released between two passes of the main loop
// still counts.
void MainWindow::onKeyUp(std::uint32_t vk) {
    if (vk < keys_.heldKeys.size()) keys_.heldKeys[vk] = 0;
}

// Text arrives apart from key presses. It is dropped during a movie, and outside a menu it does no
// more than bring back the keyboard prompts.
void MainWindow::onChar(char16_t unit) {
    scene_.menu.padInputActive = false;
    if (moviePlayingOrQueued()) return;
    if (scene_.menu.menuOpen) services_.menuTypeChar(unit);
}

}  // namespace morvath::app
