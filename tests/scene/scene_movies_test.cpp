/*
 * Checks that queueMovie appends names in call order while movies are enabled and drops them
 * otherwise.
 */
#include <gtest/gtest.h>

#include "scene/scene.h"

namespace morvath {
namespace {

TEST(SceneMovies, QueueTakesNamesOnlyWhileMoviesAreEnabled) {
    Scene scene;
    EXPECT_FALSE(scene.moviesEnabled) << "self-checks and tests run without movies";
    // Pushed directly, past queueMovie, to show that a dropped name leaves earlier entries alone.
    scene.movieQueue.push_back("LEGAL");
    scene.queueMovie("DEATH1");
    EXPECT_EQ(scene.movieQueue, (std::deque<std::string>{"LEGAL"}));

    scene.moviesEnabled = true;
    scene.queueMovie("GAMEOVER");
    scene.queueMovie("S1_2");
    EXPECT_EQ(scene.movieQueue, (std::deque<std::string>{"LEGAL", "GAMEOVER", "S1_2"}));
}

}  // namespace
}  // namespace morvath
