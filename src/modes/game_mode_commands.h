#pragma once
// The game modes as the menu commands reach them: campaign slots, the mode restart, passwords and
// the level list from this library; Survival runs and Extermination levels through the Scene's
// game-mode services, which the modes plug into the Scene.

#include "scene/menu_command_modes.h"
#include "scene/scene.h"

namespace morvath {

class GameModeCommands final : public MenuCommandModes {
public:
    void saveOrLoadSlot(Scene& scene, std::uint32_t slot, bool save) override;
    void startSelectedMode(Scene& scene) override;
    ProgressSnapshot decodePassword(std::wstring_view text) const override;
    std::optional<std::filesystem::path> installedLevelForMission(const Scene& scene,
                                                                  std::string_view code) const override;
    // These two and leaveMode throw std::logic_error when the Scene has no game-mode services.
    void loadSurvivalArena(Scene& scene, bool queensRevenge) override;
    void loadExtermination(Scene& scene, std::uint32_t level) override;
    void saveMarrowfenSlot(Scene& scene, std::uint32_t slot) override;
    void leaveMode(Scene& scene) override;
};

// The one instance the program hands to the menu commands (it holds no state).
MenuCommandModes& gameModeCommands();

}  // namespace morvath
