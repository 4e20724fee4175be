// The menu commands over the real game modes and slot files, wired as the program wires them:
// the front end's commands reach the modes through GameModeCommands, the menu reads the slots
// through the modes' slot reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/file_contents.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "frontend/commands/menu_commands.h"
#include "frontend/menu_navigation.h"
#include "modes/extermination/extermination_saves.h"
#include "modes/game_mode_commands.h"
#include "modes/progress_save.h"
#include "modes/save_slot_list.h"

namespace morvath {
namespace {

using Code = MenuCommandCode;

// A host without a window. Failures arrive through logSessionError and are kept in order in
// errors, so a test can check both how many there were and their exact text.
class SelfCheckHost final : public MenuCommandHost {
public:
    MenuCommandWindow* window() override { return nullptr; }
    MenuCommandModes& gameModes() override { return gameModeCommands(); }
    void logSessionError(std::string_view text) override { errors.emplace_back(text); }
    std::vector<std::string> errors;
};

// The declaration order matters here: scene is given the address of modes and reads files below
// root, so both are declared before it and, since members are destroyed in reverse order, outlive
// it.
class WiredCommands : public ::testing::Test {
protected:
    // The scene, the user files and the game data share one temporary directory, so a slot written
    // through root is the one the menu's slot reader and the commands find.
    WiredCommands() : scene(ScenePlatform{}, SceneServices{nullptr, nullptr, &modes, {}}) {
        fixtures::writeGameData(root);
        scene.root = root.path();
        scene.menu.userRoot = root.path();
        scene.menu.dataRoot = root.path();
        scene.menu.services.saveSlots = &progressSlotReader();
    }
    std::filesystem::path level(const std::string& code) const { return fixtures::gameLevelPath(root, code); }
    // The number in the file name counts from one while the slot commands count from zero:
    // Code::LoadSlot + 1 reads slot2.sav, which is slot(2).
    std::filesystem::path slot(int n) const {
        return root.path() / "decompilation/user/saves" / ("slot" + std::to_string(n) + ".sav");
    }
    // Puts the scene in the state of a running game: level loaded, brief closed, menu shut. The
    // flags are set after load so that they hold whatever the load left in them.
    void play(const std::string& code) {
        scene.levelPath = level(code);
        scene.load(false);
        scene.mission.briefShowing = 0;
        scene.menu.gameInProgress = true;
        scene.menu.menuOpen = false;
    }
    void run(MenuCommand command) { runMenuCommand(scene, host, command); }

    fixtures::TempRoot root;
    fixtures::RecordingGameModes modes;
    SelfCheckHost host;
    Scene scene;
};

TEST_F(WiredCommands, AFailingSlotLoadPutsTheOldLevelBackAndTheMendedOneLoads) {
    ProgressSave save;
    save.mission = "122";
    save.difficulty = 2;
    save.loot[original::CarriedLootLayout::kFlags] = 4;
    save.loot[original::CarriedLootLayout::kHealth] = 60;
    root.writeText(slot(2).lexically_relative(root.path()), progressSaveText(save));
    const fixtures::LevelBuilder good = fixtures::gameLevel("122");
    // The slot file itself is valid; only the level it names is spoilt, with 32 zero bytes. The
    // command therefore gets past reading the slot and fails while loading the level. The builder
    // in good is kept to mend the file later.
    root.write(level("122").lexically_relative(root.path()), fixtures::Bytes(32, 0));

    play("111");
    // Values that differ from what the slot would bring (difficulty 2, stage 0), so the checks
    // below can tell a restored state from a half-applied one.
    scene.difficulty = 1;
    scene.exterminationStage = 2;
    openPause(scene.menu);
    pushScreen(scene.menu, "load");
    run(Code::LoadSlot + 1);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_TRUE(host.errors[0].starts_with("menu command failed: ")) << host.errors[0];
    EXPECT_EQ(scene.difficulty, 1u);
    EXPECT_EQ(scene.exterminationStage, 2u);
    EXPECT_EQ(scene.levelPath, level("111"));
    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_FALSE(scene.menu.gameInProgress) << "the half-built level is not resumed";
    EXPECT_EQ(scene.menu.screen, "main");

    fixtures::writeGameLevel(root, "122", good);
    // The same command again, now with a readable level. The error count stays at 1, which is the
    // earlier failure, and the difficulty and stage now come from the load.
    run(Code::LoadSlot + 1);
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(scene.levelPath, level("122"));
    EXPECT_EQ(scene.exterminationStage, 0u);
    EXPECT_EQ(scene.difficulty, 2u);
    EXPECT_FALSE(scene.menu.menuOpen);
    // Ticking on shows that the loaded level really runs and was not merely recorded as the
    // current one.
    for (int step = 0; step < 30; ++step) scene.tick(0.5, 0.0, false);
}

TEST_F(WiredCommands, AFailingSaveKeepsTheOldSlotAndTheGame) {
    play("111");
    scene.mission.levelFinished = 1;
    scene.mission.objectiveKinds.clear();
    openPause(scene.menu);
    pushScreen(scene.menu, "save");
    run(Code::SaveSlot);
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    EXPECT_EQ(scene.menu.statusText, L"Progress and carried loot saved.");
    const std::string saved = fixtures::fileText(slot(1));

    // The loot changes between the two saves, so comparing the slot with saved can tell a kept
    // file from a rewritten one.
    original::CarriedLoot(scene.image()).setWord(original::CarriedLootLayout::kGrenades, 9);
    std::filesystem::create_directory(plat::replacementPath(slot(1)));  // the temporary file cannot be made
    run(Code::SaveSlot);
    EXPECT_EQ(scene.menu.statusText, L"menu command failed: Cannot write checkpoint");
    EXPECT_EQ(host.errors, (std::vector<std::string>{"menu command failed: Cannot write checkpoint"}));
    EXPECT_EQ(fixtures::fileText(slot(1)), saved);
    EXPECT_TRUE(scene.menu.menuOpen);
    // A failed save must not cost the player anything: the game can still be resumed and the save
    // screen stays up, so another try is possible.
    EXPECT_TRUE(scene.menu.gameInProgress);
    EXPECT_EQ(scene.menu.screen, "save");
    scene.menu.menuOpen = false;
    for (int step = 0; step < 30; ++step) scene.tick(0.5, 0.0, false);
}

// The slot index in the commands, in marrowfenSlotPath and in marrowfenSlotLabel counts from zero,
// the text shown from one: index 1 is "slot 2". The label's title is the first line of the level's
// objectives.txt.
TEST_F(WiredCommands, ExterminationSlotsAndTheContinueFileRoundTrip) {
    scene.menu.marrowfenPlaytest = true;
    root.writeText("GameData/Marrowfen/3/objectives.txt", "Egg Chambers\n255 0 255 0\n");
    scene.exterminationStage = 3;
    run(Code::SaveExterminationSlot + 1);
    EXPECT_EQ(scene.menu.statusText, L"Extermination level 3 saved to slot 2.");
    EXPECT_EQ(fixtures::fileText(marrowfenSlotPath(scene.menu, 1)), "QXEXTERM_SLOT 1 3\n");
    EXPECT_EQ(marrowfenSlotLabel(scene.menu, 1), L"Slot 2 - Level 3: Egg Chambers");
    EXPECT_EQ(marrowfenSlotLabel(scene.menu, 2), L"Slot 3 - Empty");

    scene.exterminationStage = 0;
    // Stage 0 is set first so that the 3 in the call log can only come from the slot file. Index 2
    // was never saved; loading it adds neither a call nor an error.
    run(Code::LoadExterminationSlot + 1);
    run(Code::LoadExterminationSlot + 2);  // empty
    ASSERT_TRUE(writeExterminationSave(scene, 4));
    run(Code::ContinueExtermination);
    EXPECT_EQ(scene.menu.exterminationContinueLevel, 4u);
    EXPECT_EQ(modes.calls, (fixtures::CallLog{"loadExtermination 3", "loadExtermination 4"}));
    EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace morvath
