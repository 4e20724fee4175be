// Extermination through the whole program: the playtest marker offers it on the main menu, its
// screen starts level 1 of the synthetic deck, the brief is put away with the keys, and the level
// plays in the main loop with the squad; holding use reaches the deck as a held key.
#include <gtest/gtest.h>

#include "app/program_rig.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using testing::ProgramRig;

TEST(ExterminationProgram, TheMenuStartsTheFirstDeckAndItPlaysWithItsSquad) {
    ProgramRig rig;
    rig.root.writeText("decompilation/user/marrowfen-playtest.txt", "");
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(program.pass());
    Scene& scene = rig.scene;

    // Main menu: Start, Load, Survival, Extermination; then Play Extermination.
    for (const std::uint32_t key : {vk::kDown, vk::kDown, vk::kDown, vk::kEnter}) ASSERT_TRUE(rig.tap(program, key));
    ASSERT_EQ(scene.menu.screen, "colony marrowfen");
    ASSERT_TRUE(rig.tap(program, vk::kEnter));
    ASSERT_EQ(scene.exterminationStage, 1u);
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_EQ(scene.mission.name, L"CREW QUARTERS");
    ASSERT_NE(scene.mission.briefShowing, 0);
    // The first Enter shows the whole brief at once, the second puts it away.
    ASSERT_TRUE(rig.tap(program, vk::kEnter));
    ASSERT_TRUE(rig.tap(program, vk::kEnter));
    EXPECT_EQ(scene.mission.briefShowing, 0);

    const std::uint32_t use = scene.menu.keyBindings[KeyAction::Use];
    rig.window.push(plat::Event::keyDown(use));
    const std::uint32_t steps = program.loop()->fixedSteps();
    for (int i = 0; i < 60; ++i) {
        rig.advance(1.0 / 30.0);
        ASSERT_TRUE(program.pass());
        if (i == 30) {
            EXPECT_TRUE(scene.useHeld);
        }
    }
    rig.window.push(plat::Event::keyUp(use));
    rig.advance(1.0 / 30.0);
    ASSERT_TRUE(program.pass());
    EXPECT_FALSE(scene.useHeld);
    EXPECT_GE(program.loop()->fixedSteps() - steps, 59u);
    EXPECT_EQ(scene.exterminationStage, 1u);
    EXPECT_EQ(scene.enemies->handlerMaxHealth.size(), 3u);

    rig.window.push(plat::Event::simple(plat::EventKind::Close));
    rig.advance(1.0 / 30.0);
    EXPECT_FALSE(program.pass());
    EXPECT_EQ(program.shutdown(), 0);
}

// A deck that does not load leaves the player on the menu with the reason, and no half-dressed
// deck to resume.
TEST(ExterminationProgram, ADeckThatDoesNotLoadIsReportedOnTheMenu) {
    ProgramRig rig;
    rig.root.writeText("decompilation/user/marrowfen-playtest.txt", "");
    rig.root.writeText("GameData/Marrowfen/1/objectives.txt", "CREW QUARTERS\n8 8 13 2\n3 10 4\n");
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(program.pass());
    Scene& scene = rig.scene;
    for (const std::uint32_t key : {vk::kDown, vk::kDown, vk::kDown, vk::kEnter, vk::kEnter}) {
        ASSERT_TRUE(rig.tap(program, key));
    }
    EXPECT_EQ(scene.exterminationStage, 0u);
    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_FALSE(scene.menu.gameInProgress);
    EXPECT_EQ(scene.menu.statusText, L"menu command failed: Marrowfen has no ID tags");
    rig.window.push(plat::Event::simple(plat::EventKind::Close));
    rig.advance(1.0 / 30.0);
    EXPECT_FALSE(program.pass());
    EXPECT_EQ(program.shutdown(), 0);
}

}  // namespace
}  // namespace morvath::app
