/*
 * Checks the command interface through which menus start and leave modes. Loading and leaving are
 * passed on to the game modes the scene was built with, and a scene without them makes the call
 * throw. Mission lookup, password decoding and slot saving work on a scene that has no game modes.
 */
#include "modes/game_mode_commands.h"

#include <gtest/gtest.h>

#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

TEST(GameModeCommands, SurvivalAndExterminationGoThroughTheScenesGameModes) {
    fixtures::RecordingGameModes modes;
    Scene scene(ScenePlatform{}, SceneServices{nullptr, nullptr, &modes, {}});
    MenuCommandModes& commands = gameModeCommands();
    commands.loadExtermination(scene, 3);
    commands.loadSurvivalArena(scene, true);
    commands.leaveMode(scene);
    // The double logs calls in order as text, so a true flag appears as 1.
    EXPECT_EQ(modes.calls, (fixtures::CallLog{"loadExtermination 3", "loadSurvivalArena 1", "leaveMode"}));

    Scene bare;
    // A program without game modes is a wiring fault, not a player's error.
    EXPECT_THROW(commands.loadExtermination(bare, 1), std::logic_error);
    EXPECT_THROW(commands.leaveMode(bare), std::logic_error);
}

TEST(GameModeCommands, PasswordsAndInstalledLevels) {
    Scene scene;
    // Two entries carry the code 121; the first in list order is the one returned.
    scene.installedLevels = {"CD/SECT11/L111LEV.MAP", "CD/SECT12/L121LEV.MAP", "CD/X/L121LEV.MAP"};
    const MenuCommandModes& commands = gameModeCommands();
    EXPECT_EQ(commands.installedLevelForMission(scene, "121"), std::filesystem::path("CD/SECT12/L121LEV.MAP"));
    EXPECT_EQ(commands.installedLevelForMission(scene, "131"), std::nullopt);
    // An empty code matches no level.
    EXPECT_EQ(commands.installedLevelForMission(scene, ""), std::nullopt);
    EXPECT_FALSE(commands.decodePassword(L"NOT A PASSWORD").valid);

    fixtures::TempRoot root;
    scene.menu.userRoot = root.path();
    scene.exterminationStage = 2;
    gameModeCommands().saveMarrowfenSlot(scene, 0);
    EXPECT_EQ(scene.menu.statusText, L"Extermination level 2 saved to slot 1.");
}

}  // namespace
}  // namespace morvath
