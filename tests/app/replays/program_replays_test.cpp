// Replays in the whole program: a run recorded by the main loop's fixed steps, watched from the
// replay list and left with Esc, and the command line's replay check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_rig.h"
#include "app/replays/program_replays.h"
#include "app/shell/self_check_plugin.h"
#include "fixtures/file_contents.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/browse_lists.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using testing::ProgramRig;

coop::ReplayServices rigServices(ProgramRig& rig) {
    coop::ReplayServices services;
    services.wallClock = std::make_shared<plat::FixedWallClock>(rig.wallClock.localTime());
    services.processId = 4812;
    services.processRunning = [](std::uint32_t) { return false; };
    services.logError = [&rig](std::string_view text) { rig.log.logSessionError(text); };
    return services;
}

bool passAfter(ProgramRig& rig, double seconds) {
    rig.advance(seconds);
    return rig.instance->pass();
}

// Plays `steps` fixed steps of walking forward and shooting, and keeps the recording.
std::filesystem::path recordInPlay(ProgramRig& rig, ProgramReplays& replays, int steps) {
    rig.window.push(plat::Event::keyDown(rig.scene.menu.keyBindings[KeyAction::Forward]));
    rig.window.push(plat::Event::keyDown(rig.scene.menu.keyBindings[KeyAction::Fire]));
    for (int i = 0; i < steps; ++i) passAfter(rig, 1.0 / 30.0);
    const std::filesystem::path kept = rig.scene.replayFile.finalPath;
    replays.finishRecording(rig.scene);  // as the front end or the window's close does
    return kept;
}

TEST(ProgramReplays, ARunPlayedIsRecordedAndWatchedFromTheReplayList) {
    ProgramRig rig;
    ProgramReplays replays(rig.scene, rigServices(rig));
    rig.realReplays = &replays;
    Program& program = rig.playing();
    ASSERT_TRUE(rig.scene.replayRecording) << "the program records every plain run";
    const std::uint32_t before = program.loop()->fixedSteps();
    const std::filesystem::path kept = recordInPlay(rig, replays, 12);
    const std::uint32_t steps = program.loop()->fixedSteps() - before;
    ASSERT_GE(steps, 10u);
    EXPECT_EQ(kept, rig.root.path() / "replays" / "2026-05-06 07-08-09-000-4812_Campaign L111LEV.qxr")
        << "replays/ directly under the installation root";
    ASSERT_TRUE(std::filesystem::is_regular_file(kept));
    const std::int16_t endX = rig.scene.player.x;

    // The front end's replay list, and its Watch row.
    openMain(rig.scene.menu, false);
    openReplays(rig.scene.menu);
    ASSERT_EQ(rig.scene.menu.replays, std::vector<std::filesystem::path>{kept});
    rig.window.push(plat::Event::keyDown(vk::kEnter));
    ASSERT_TRUE(passAfter(rig, 0.001));
    ASSERT_TRUE(rig.scene.replayPlayingBack) << std::string(rig.scene.menu.statusText.begin(), rig.scene.menu.statusText.end());
    EXPECT_FALSE(rig.scene.menu.menuOpen);
    EXPECT_EQ(program.loop()->fixedSteps() - before, steps) << "a replay ticks nothing";

    // Its own clock runs it to the end, which brings the list back.
    for (int i = 0; i < 20 && rig.scene.replayPlayingBack; ++i) ASSERT_TRUE(passAfter(rig, 0.1));
    EXPECT_FALSE(rig.scene.replayPlayingBack);
    EXPECT_EQ(rig.scene.player.x, endX) << "the last frame showed where the run ended";
    EXPECT_EQ(rig.scene.menu.screen, "replays");
    EXPECT_TRUE(rig.scene.menu.menuOpen);
    EXPECT_FALSE(rig.logHas("ERROR"));

    // Photo mode takes the view between the last two steps and holds the replay's clock.
    rig.window.push(plat::Event::keyDown(vk::kEnter));
    ASSERT_TRUE(passAfter(rig, 0.001));
    ASSERT_TRUE(rig.scene.replayPlayingBack);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(passAfter(rig, 0.05));
    const Scene& s = rig.scene;
    const double t = s.interpolation;
    ASSERT_GT(t, 0.0);
    ASSERT_LT(t, 1.0);
    rig.window.push(plat::Event::keyDown(vk::letter('P')));
    ASSERT_TRUE(passAfter(rig, 0.001));
    ASSERT_TRUE(s.photo.active);
    EXPECT_DOUBLE_EQ(s.photo.x, s.oldX + (s.player.x - s.oldX) * t);
    EXPECT_DOUBLE_EQ(s.photo.z, s.oldZ + (s.player.z - s.oldZ) * t);
    const std::uint32_t tick = s.worldTickCounter;
    ASSERT_TRUE(passAfter(rig, 0.5));
    EXPECT_EQ(s.worldTickCounter, tick) << "no frame while photo mode is on";
    rig.window.push(plat::Event::keyDown(vk::letter('P')));
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_FALSE(s.photo.active);

    // Esc leaves a replay that plays.
    rig.window.push(plat::Event::keyDown(vk::kEscape));
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_FALSE(rig.scene.replayPlayingBack);
    EXPECT_EQ(rig.scene.menu.screen, "replays");
}

TEST(ProgramReplays, TheReplayCheckPlaysAWholeReplayOrFailsWithItsReason) {
    ProgramRig recording;
    ProgramReplays replays(recording.scene, rigServices(recording));
    recording.realReplays = &replays;
    recording.playing();
    const std::filesystem::path kept = recordInPlay(recording, replays, 6);
    ASSERT_TRUE(std::filesystem::is_regular_file(kept));

    ProgramRig rig;
    SelfCheckCommands check(checks::CheckServices{.replays = rigServices(rig)});
    rig.realSelfChecks = &check;
    const std::filesystem::path copy = rig.root.path() / "check.qxr";
    std::filesystem::copy_file(kept, copy);
    EXPECT_EQ(rig.program({"--check-replay", copy.string()}).run(), 0);
    EXPECT_TRUE(rig.errorLines.empty());

    // Cut after the header and the first step: it starts, then holds no second step.
    std::ifstream in(kept, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto length = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
                                        static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
                                        static_cast<std::uint8_t>(bytes[at + 3]) << 24);
    };
    const std::size_t firstStep = 8 + 12 + length(8);
    bytes.resize(firstStep + 12 + length(firstStep));
    std::ofstream(copy, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Alone, the check leaves no failure record: its sentence goes to standard error, and a run
    // that names a check shows no box that would wait for a click.
    ProgramRig again;
    SelfCheckCommands checkAgain(checks::CheckServices{.replays = rigServices(again)});
    again.realSelfChecks = &checkAgain;
    EXPECT_EQ(again.program({"--check-replay", copy.string()}).run(), 1);
    EXPECT_EQ(again.errorLines, (std::vector<std::string>{"Replay has only one frame"}));
    EXPECT_TRUE(again.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(again.root.path() / "decompilation" / "reports" / "exploration_checks.json"));

    // With an option of the option loop as well, the run is marked: the failure record.
    ProgramRig missing;
    SelfCheckCommands checkMissing(checks::CheckServices{.replays = rigServices(missing)});
    missing.realSelfChecks = &checkMissing;
    EXPECT_EQ(missing.program({"--check-replay", (missing.root.path() / "none.qxr").string(), "--self-test"}).run(), 1);
    EXPECT_EQ(missing.errorLines, (std::vector<std::string>{"Unsupported replay format"}));
    const std::filesystem::path reports = missing.root.path() / "decompilation" / "reports";
    EXPECT_EQ(fixtures::fileText(reports / "exploration_checks.json"), "{\"status\":\"failed\"}\n");
    EXPECT_EQ(fixtures::fileText(reports / "exploration-error.txt"), "Unsupported replay format");
}

}  // namespace
}  // namespace morvath::app
