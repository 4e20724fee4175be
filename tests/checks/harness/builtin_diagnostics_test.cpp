/*
 * Runs the exploration check and the render benchmark on a synthetic installation with a level
 * loaded. DiagnosticsRig prepares the data, the scene and the report folder, and hands a CheckRun
 * to the check under test. Afterwards the tests compare the written files with values taken from
 * the same scene, or disturb that scene first and expect a particular sentence. The report of the
 * benchmark is also tested alone, on made-up frame times, because real timings vary.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "checks/harness/builtin_diagnostics.h"
#include "checks/harness/command_table.h"
#include "fixtures/error_of.h"
#include "fixtures/file_contents.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "fixtures/temp_root.h"

namespace morvath::checks {
namespace {

// The synthetic installation with a level loaded, and a check run on it.
struct DiagnosticsRig {
    // The comma expression writes the game data before StartedScene is built from it. The root is
    // usable there because it is declared first and so is constructed first. The report folder
    // follows in the body.
    explicit DiagnosticsRig(const std::string& code = "111") : started((fixtures::writeGameData(root), root), code) {
        std::filesystem::create_directories(reports());
    }
    CheckRun run() { return CheckRun{.scene = *started.scene, .services = services}; }
    std::filesystem::path reports() const { return root.path() / "decompilation" / "reports"; }
    std::string failure(CheckEntry entry) {
        CheckRun r = run();
        return morvath::testing::errorOf([&] { entry(r); });
    }

    // Declaration order matters: started is built from root, so root has to come before it, and it
    // is then also destroyed after it.
    fixtures::TempRoot root;
    fixtures::StartedScene started;
    CheckServices services{.composer = std::make_shared<FrameComposer>()};
};

// The geometry and spawn counts come from the scene and the rest is fixed text, so a change to the
// report's wording or field order has to be repeated here.
std::string expectedExploration(const Scene& scene, const std::string& level) {
    return "{\n"
           "  \"status\": \"passed\",\n"
           "  \"camera_basis_checks\": 8,\n"
           "  \"pitch_basis_checks\": 5,\n"
           "  \"render_target_fps\": 60,\n"
           "  \"simulation_hz\": 30,\n"
           "  \"native_movement_ticks\": 300,\n"
           "  \"original_level\": \"" + level + "\",\n"
           "  \"vertices\": " + std::to_string(scene.displayVertices.size()) + ",\n"
           "  \"display_faces\": " + std::to_string(scene.displayFaces.size()) + ",\n"
           "  \"enemy_spawn_markers\": " + std::to_string(scene.spawnCells.size()) + ",\n"
           "  \"scope\": \"Live first-level enemies; provisional navigation, display and hitscan. Doors/triggers pending\"\n"
           "}\n";
}

TEST(ExplorationCheck, WalksTheLevelAndReportsTheLevelThatWasLoaded) {
    for (const std::string code : {"111", "122"}) {
        DiagnosticsRig rig(code);
        const Scene& scene = *rig.started.scene;
        // Copied before the check runs. The scene is held by reference, so player.x read
        // afterwards is the new position.
        const std::int16_t startX = scene.player.x;
        CheckRun run = rig.run();
        ASSERT_EQ(explorationCheck(run), 0) << code;
        EXPECT_NE(scene.player.x, startX) << "the player walked";
        // With no faces the comparison below could pass on an empty level.
        ASSERT_FALSE(scene.displayFaces.empty());
        EXPECT_EQ(fixtures::fileText(rig.reports() / "exploration_checks.json"),
                  expectedExploration(scene, "L" + code + "LEV.MAP"));
        EXPECT_EQ(std::filesystem::file_size(rig.reports() / "exploration-preview.bmp"), 3080054u);
    }
}

TEST(ExplorationCheck, FailsWithItsSentence) {
    {
        // Each failure gets its own block and rig, because a check that ran part of the way may
        // have changed its scene.
        DiagnosticsRig rig;
        rig.started.scene->displayFaces.clear();
        EXPECT_EQ(rig.failure(explorationCheck), "No display geometry loaded");
        EXPECT_FALSE(std::filesystem::exists(rig.reports() / "exploration-preview.bmp")) << "checked before the preview";
    }
    {
        DiagnosticsRig rig;
        // The count is raised before the check starts, which stands for an enemy routine that
        // nobody answered. The check has to treat a nonzero count as a failure and write no
        // report.
        rig.started.scene->enemies->unhandledRoutines = 1;
        EXPECT_EQ(rig.failure(explorationCheck), "Unknown service during real-map enemy ticks");
        EXPECT_FALSE(std::filesystem::exists(rig.reports() / "exploration_checks.json")) << "a report only on success";
    }
    {
        // A level origin that puts the player outside the grid.
        DiagnosticsRig rig;
        // Adds 200 cells of 512 units to the level's origin and leaves the player's own
        // coordinates alone.
        rig.started.scene->player.offsetX += 512 * 200;
        EXPECT_EQ(rig.failure(explorationCheck), "Exploration movement left valid level/floor state");
    }
}

TEST(RenderBenchmark, ReportsNinetyFramesWithTheEightySixthSmallestAsP95) {
    std::vector<double> frames(90);
    std::iota(frames.begin(), frames.end(), 1.0);  // 1..90 ms, given in reverse
    // Reversed input shows that the percentile does not rely on the order in which frames were
    // measured. The 95th percentile of 90 frames is at 0.95 * 90 = 85.5, rounded up to the 86th
    // smallest, here 86 ms. The average is 91 / 2 = 45.5 ms, and 1000 / 45.5 = 21.978 frames per
    // second.
    std::reverse(frames.begin(), frames.end());
    EXPECT_EQ(renderPerformanceReport(frames),
              "{\n"
              "  \"status\": \"measured\",\n"
              "  \"width\": 1280,\n"
              "  \"height\": 800,\n"
              "  \"frames\": 90,\n"
              "  \"average_ms\": 45.5,\n"
              "  \"p95_ms\": 86,\n"
              "  \"uncapped_average_fps\": 21.978,\n"
              "  \"render_target_fps\": 60,\n"
              "  \"simulation_hz\": 30,\n"
              "  \"scope\": \"Offscreen CPU/GDI benchmark, including simulation on alternating frames; interactive "
              "performance may differ.\"\n"
              "}\n");
}

TEST(RenderBenchmark, VerifiesCullingAndLeavesItAsTheCommandLineSays) {
    // Both cases ask for culling to be off. Without verification it stays off, but a run that
    // verifies leaves it on, so verification has the last word.
    struct Case {
        bool noViewCulling, verify;
        bool cullingAfter;
    } cases[] = {{true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        DiagnosticsRig rig;
        CheckRun run = rig.run();
        run.noViewCulling = c.noViewCulling;
        run.verifyViewCulling = c.verify;
        ASSERT_EQ(renderBenchmark(run), 0);
        EXPECT_EQ(rig.started.scene->regionCulling, c.cullingAfter);
        // The report counts 90 frames in both cases, so frames drawn for the verification are not
        // added to the measured ones.
        const std::string report = fixtures::fileText(rig.reports() / "render_performance.json");
        EXPECT_NE(report.find("\"frames\": 90,"), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace morvath::checks
