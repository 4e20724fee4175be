#include "frontend/commands/menu_commands.h"

#include <exception>
#include <string>
#include <system_error>

#include "frontend/commands/campaign_commands.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_navigation.h"
#include "original/player/carried_loot.h"
#include "platform/system/utf8.h"

namespace morvath {

namespace {

using Code = MenuCommandCode;

constexpr std::uint32_t kMarrowfenAchievement = 22;  // unlocks Extermination without the playtest marker
constexpr std::uint16_t kLampCharge = 900;            // ticks of light from one battery

bool isModeCommand(MenuCommand command) { return command >= Code::LeaveMode && command <= Code::PlayDirovRavoder; }

// What a co-op session refuses: every command that would load or save a solo level.
bool refusedInCoop(MenuCommand command) {
    return command == Code::NewCampaign || (command >= Code::LoadSlot && command < Code::ApplyDisplayMode) ||
           command == Code::RetryMission || command == Code::CheckPassword || command == Code::CheatAction;
}

bool exterminationUnlocked(const Menu& menu) {
    return menu.marrowfenPlaytest || menu.achievements.isUnlocked(kMarrowfenAchievement);
}

void selectWeapon(Scene& scene, std::uint32_t weapon) {
    Menu& menu = scene.menu;
    if (!scene.weapons.ownsWeapon(weapon)) {
        menu.statusText = L"You have not collected this weapon.";
        return;
    }
    scene.weapons.selectWeapon(weapon);
    menu.selectedWeapon = weapon;
    menu.statusText = L"Selected";
}

// A battery recharges the shoulder lamp. With a lamp but no battery the pause screen's battery
// line stays in the status text.
void useBattery(Scene& scene) {
    using Loot = original::CarriedLootLayout;
    const original::CarriedLoot loot(scene.image());
    Menu& menu = scene.menu;
    if (loot.word(Loot::kShoulderLamps) == 0) {
        menu.statusText = L"No shoulder lamp collected.";
        return;
    }
    const std::uint16_t batteries = loot.batteries();
    if (batteries == 0) return;
    loot.setBatteries(static_cast<std::uint16_t>(batteries - 1));
    loot.setWord(Loot::kShoulderLampTimer, kLampCharge);
    loot.setFlags(static_cast<std::uint16_t>(loot.flags() | Loot::kShoulderLampOn));
    menu.batteries = batteries - 1u;
    menu.statusText = L"Shoulder lamp recharged.";
}

// The keys are cleared and the window redrawn; the mouse is captured when play resumes.
void refreshWindow(const Menu& menu, MenuCommandWindow* window) {
    if (window == nullptr) return;
    window->clearKeys();
    if (!menu.menuOpen && menu.gameInProgress) window->setMouseCapture(true);
    window->invalidate();
}

// After a command: the settings reach the renderer and the audio engine, the menu sound the input
// chose plays, and the window is refreshed.
void commonTail(Scene& scene, MenuCommandHost& host) {
    Menu& menu = scene.menu;
    host.applyRendererSettings(menu);
    if (scene.audio) {
        scene.audio->setVolumes(menu.sfx, menu.music);
        scene.audio->setHeadphoneMode(menu.headphoneAudio);
    }
    if (menu.menuSound >= 0) {
        if (scene.audio) scene.audio->playMenuSound(menu.menuSound);
        menu.menuSound = MenuSound::None;
    }
    refreshWindow(menu, host.window());
}

// The photo folder of the selected replay opens in the file manager.
void openReplayScreenshots(Scene& scene, MenuCommandHost& host) {
    Menu& menu = scene.menu;
    if (menu.selectedReplay >= menu.replays.size()) return;
    const std::filesystem::path replay = menu.replays[menu.selectedReplay];
    // A replay named "..qxr" or "...qxr" has the stem "." or "..": its folder would be the photo
    // folder itself or the user folder, never the replay's own.
    const std::filesystem::path stem = replay.stem();
    std::error_code error;
    const std::filesystem::path folder = replayScreenshotFolder(menu, replay);
    if (stem.empty() || stem == "." || stem == ".." || !std::filesystem::is_directory(folder, error)) {
        menu.statusText = L"No screenshots for this replay yet.";
        return;
    }
    if (!host.openFolder(folder)) menu.statusText = L"Could not open the screenshots folder.";
}

// Leaving a mode, starting Survival and the replay commands: no co-op refusal and no common tail.
void runModeCommand(Scene& scene, MenuCommandHost& host, MenuCommand command) {
    Menu& menu = scene.menu;
    MenuCommandWindow* window = host.window();
    switch (command) {
    case Code::LeaveMode:
        host.gameModes().leaveMode(scene);
        if (window) {
            window->clearKeys();
            window->setMouseCapture(false);
            window->invalidate();
        }
        return;
    case Code::PlayClassicSurvival:
    case Code::PlayDirovRavoder:
        host.gameModes().loadSurvivalArena(scene, command == Code::PlayDirovRavoder);
        menu.difficultyLocked = scene.survival.runActive;
        if (window) {
            window->clearKeys();
            window->setMouseCapture(scene.survival.runActive);
            window->invalidate();
        }
        return;
    case Code::WatchReplay:
        if (host.coopSessionActive() || menu.selectedReplay >= menu.replays.size()) return;
        host.startReplayPlayback(menu.replays[menu.selectedReplay]);
        if (window) window->setMouseCapture(false);
        return;
    case Code::OpenScreenshots:
        openReplayScreenshots(scene, host);
        return;
    default:
        return;
    }
}

// The command's own action; false when the command ends there, without the common tail.
bool runAction(Scene& scene, MenuCommandHost& host, MenuCommand command) {
    Menu& menu = scene.menu;
    MenuCommandModes& modes = host.gameModes();
    MenuCommandWindow* window = host.window();
    if (command == Code::NewCampaign) {
        startNewCampaign(scene, modes);
    } else if (command >= Code::LoadSlot && command < Code::SaveSlot) {
        startLevel(scene, [&] {
            scene.exterminationStage = 0;
            modes.saveOrLoadSlot(scene, command - Code::LoadSlot, false);
        });
    } else if (command >= Code::SaveSlot && command < Code::ApplyDisplayMode) {
        modes.saveOrLoadSlot(scene, command - Code::SaveSlot, true);
    } else if (command == Code::ApplyDisplayMode) {
        if (window) window->applyDisplayMode();
    } else if (command == Code::CloseWindow) {
        if (window) window->close();
        return false;
    } else if (command == Code::RetryMission) {
        modes.startSelectedMode(scene);
        menu.menuOpen = false;
    } else if (command >= Code::SelectWeapon && command < Code::NextMission) {
        selectWeapon(scene, command - Code::SelectWeapon);
    } else if (command == Code::NextMission) {
        return continueCampaign(scene, modes);
    } else if (command == Code::CheckPassword) {
        enterPassword(scene, modes);
        return false;
    } else if (command == Code::CheatAction) {
        cheatAction(scene);
        return false;
    } else if (command == Code::UseBattery) {
        useBattery(scene);
    } else if (command == Code::PlayExtermination) {
        if (!exterminationUnlocked(menu)) return false;
        modes.loadExtermination(scene, 1);
    } else if (command == Code::ContinueExtermination) {
        if (!exterminationUnlocked(menu)) return false;
        readExterminationSave(menu);
        if (menu.exterminationContinueLevel != 0) modes.loadExtermination(scene, menu.exterminationContinueLevel);
    } else if (command >= Code::SaveExterminationSlot && command < Code::LoadExterminationSlot) {
        if (scene.exterminationStage == 0) return false;
        modes.saveMarrowfenSlot(scene, command - Code::SaveExterminationSlot);
    } else if (command >= Code::LoadExterminationSlot && command < Code::LoadExterminationSlot + 3) {
        if (!exterminationUnlocked(menu)) return false;
        const std::uint32_t level = readMarrowfenSlotLevel(menu, command - Code::LoadExterminationSlot);
        if (level != 0) modes.loadExtermination(scene, level);
    }
    return true;
}

void run(Scene& scene, MenuCommandHost& host, MenuCommand command) {
    if (host.coopLobbyAction(command)) {
        refreshWindow(scene.menu, host.window());
        return;
    }
    if (isModeCommand(command)) {
        runModeCommand(scene, host, command);
        return;
    }
    if (scene.coopSessionActive && refusedInCoop(command)) {
        scene.menu.statusText = L"Unavailable during co-op";
        return;
    }
    if (runAction(scene, host, command)) commonTail(scene, host);
}

}  // namespace

void runMenuCommand(Scene& scene, MenuCommandHost& host, MenuCommand command) {
    try {
        run(scene, host, command);
    } catch (const std::exception& failure) {
        const std::string text = std::string(kMenuCommandFailed) + failure.what();
        host.logSessionError(text);
        Menu& menu = scene.menu;
        // The world behind the menu was half rebuilt by a load that failed: it must not resume.
        if (!scene.levelLoaded && menu.gameInProgress) {
            openMain(menu, false);
            menu.difficultyLocked = false;
        }
        menu.statusText = plat::toWide(text);
        menu.menuOpen = true;
    }
}

}  // namespace morvath
