/*
 * Passes the menu's mode commands on to the code that carries them out. Slots, the mode restart,
 * passwords and the level lookup go to free functions of the namespace, while Survival,
 * Extermination loading and leaving a mode go through the Scene's services.
 */
#include "modes/game_mode_commands.h"

#include <stdexcept>

#include "modes/extermination/extermination_saves.h"
#include "modes/level_password.h"
#include "modes/mode_selection.h"
#include "modes/progress_save.h"

namespace morvath {

namespace {

GameModeServices& sceneModes(Scene& scene) {
    // Stops a missing service here with a clear error instead of a null dereference in the caller.
    if (scene.services.gameModes == nullptr) throw std::logic_error("The Scene has no game modes");
    return *scene.services.gameModes;
}

}  // namespace

void GameModeCommands::saveOrLoadSlot(Scene& scene, std::uint32_t slot, bool save) {
    // The morvath:: qualifier is needed: without it the name would find this member first, and the
    // call would recurse without end.
    morvath::saveOrLoadSlot(scene, slot, save);
}

void GameModeCommands::startSelectedMode(Scene& scene) { morvath::startSelectedMode(scene); }

ProgressSnapshot GameModeCommands::decodePassword(std::wstring_view text) const { return morvath::decodePassword(text); }

std::optional<std::filesystem::path> GameModeCommands::installedLevelForMission(const Scene& scene,
                                                                               std::string_view code) const {
    const auto level = morvath::installedLevelForMission(scene.installedLevels, code);
    // The end iterator means no match and must not be dereferenced, so it becomes an empty
    // optional.
    if (level == scene.installedLevels.end()) return std::nullopt;
    return *level;
}

void GameModeCommands::loadSurvivalArena(Scene& scene, bool queensRevenge) {
    sceneModes(scene).loadSurvivalArena(queensRevenge);
}

void GameModeCommands::loadExtermination(Scene& scene, std::uint32_t level) { sceneModes(scene).loadExtermination(level); }

void GameModeCommands::saveMarrowfenSlot(Scene& scene, std::uint32_t slot) { morvath::saveMarrowfenSlot(scene, slot); }

void GameModeCommands::leaveMode(Scene& scene) { sceneModes(scene).leaveMode(); }

MenuCommandModes& gameModeCommands() {
    // Built on the first call and kept until the program exits, so the returned reference can be
    // held.
    static GameModeCommands commands;
    return commands;
}

}  // namespace morvath
