#pragma once
// What the menu commands ask of the game modes. The commands belong to the front end and the
// modes sit beside it, so neither includes the other: the modes library implements this
// interface and the program hands it to the commands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "scene/game_modes.h"

namespace morvath {

class Scene;

class MenuCommandModes {
public:
    virtual ~MenuCommandModes() = default;

    // --- the campaign ---
    // Saves (`save` true) or loads campaign slot 0..2 and updates the menu; throws the slot's or
    // the level load's error, with the slot and the running level as they were.
    virtual void saveOrLoadSlot(Scene& scene, std::uint32_t slot, bool save) = 0;
    // Starts the selected mode again (the campaign's mission, the arena, the Extermination level).
    virtual void startSelectedMode(Scene& scene) = 0;
    // A typed level password; `valid` false when it does not decode.
    virtual ProgressSnapshot decodePassword(std::wstring_view text) const = 0;
    // The installed level file of a mission code, none when the code's level is not installed.
    virtual std::optional<std::filesystem::path> installedLevelForMission(const Scene& scene,
                                                                          std::string_view code) const = 0;

    // --- Survival and Extermination ---
    virtual void loadSurvivalArena(Scene& scene, bool queensRevenge) = 0;
    // Loads Extermination level 1..4.
    virtual void loadExtermination(Scene& scene, std::uint32_t level) = 0;
    // Writes the Extermination level being played to Marrowfen slot 0..2; the menu's status text
    // tells whether it was saved. Never throws for a file problem.
    virtual void saveMarrowfenSlot(Scene& scene, std::uint32_t slot) = 0;
    // Leaves Survival or Extermination for the main menu.
    virtual void leaveMode(Scene& scene) = 0;
};

}  // namespace morvath
