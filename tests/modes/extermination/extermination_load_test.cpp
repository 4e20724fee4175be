#include "modes/extermination/extermination_load.h"

#include <gtest/gtest.h>

#include "extermination_scene.h"

namespace morvath {
namespace {

using fixtures::deck::Cell;

TEST(ExterminationLoad, EveryLevelOfTheDeckLoadsAndPlaysAThousandSteps) {
    for (std::uint32_t level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        ExterminationScene s;
        loadExtermination(s.scene, level);
        EXPECT_EQ(s.scene.exterminationStage, level);
        EXPECT_TRUE(s.scene.levelLoaded);
        EXPECT_EQ(s.scene.mission.briefShowing, level == 4 ? 0 : 1);
        s.scene.mission.briefShowing = 0;  // as the player's key press puts the brief away
        for (int n = 0; n < 1000; ++n) s.step();
        EXPECT_EQ(s.scene.exterminationStage, level);
    }
}

}  // namespace
}  // namespace morvath
