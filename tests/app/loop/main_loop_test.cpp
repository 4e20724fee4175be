#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/program_rig.h"
#include "fixtures/file_contents.h"
#include "platform/window/virtual_keys.h"
#include "fixtures/movie_writer.h"
#include "frame/photo_mode.h"
#include "frontend/menu_navigation.h"
#include "platform/system/utf8.h"
#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;
using testing::ProgramRig;

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// One pass after `seconds` of the steady clock.
bool passAfter(ProgramRig& rig, double seconds) {
    // The clock moves before the pass, so the pass sees exactly this much new time. The result is
    // that of pass(), which the tests assert to be true as a sign that the program goes on.
    rig.advance(seconds);
    return rig.instance->pass();
}

TEST(MainLoop, UncappedRepaintsOnEveryPassAndNeverWaits) {
    ProgramRig rig;
    rig.settings([](MenuSettings& s) { s.fps = 0; });
    rig.playing();
    const std::uint32_t before = rig.window.presentCalls;
    // A value no real wait would leave behind. Starting up may already have waited, so it is set
    // after playing(), and any later wait would overwrite it.
    rig.window.lastWaitSeconds = -1.0;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(passAfter(rig, 0.0001));
    EXPECT_EQ(rig.window.presentCalls, before + 5);
    EXPECT_EQ(rig.window.lastWaitSeconds, -1.0) << "no pass waited";
}

// A frame must be scheduled from the previous due time and not from the moment it was drawn. At 60
// per second a frame is due after 16.67 ms, but passes 1.3 ms apart reach it at 16.9 ms; counting
// from there would add the lateness to every frame and slow the rate.
TEST(MainLoop, ACappedRateKeepsItsPhaseAndStartsAgainAfterAStallWithoutABurst) {
    for (const std::uint32_t cap : {60u, 144u}) {
        ProgramRig rig;
        rig.settings([&](MenuSettings& s) { s.fps = cap; });
        Program& program = rig.playing();
        const MainLoop& loop = *program.loop();
        const double interval = 1.0 / cap;
        const double phase = loop.nextFrameTime();
        const std::uint32_t before = loop.repaints();
        // Passes every 1.3 ms for half a second, as input and waits wake the loop.
        for (int i = 0; i < 385; ++i) {
            ASSERT_TRUE(passAfter(rig, 0.0013));
            // The distance from the starting phase in frame intervals must be a whole number after
            // each pass, whether or not that pass drew. The small tolerance allows for
            // floating-point error alone.
            const double frames = (loop.nextFrameTime() - phase) / interval;
            ASSERT_NEAR(frames, std::round(frames), 1e-6) << cap << ": the repaints keep their phase";
            ASSERT_LE(loop.nextFrameTime() - rig.counter.seconds(), interval + 1e-9) << cap;
        }
        // 385 passes of 1.3 ms make 0.5005 s, which is about 30 repaints at 60 and 72 at 144.
        EXPECT_NEAR(loop.repaints() - before, cap / 2.0, 1.0) << cap;
        EXPECT_GT(rig.window.lastWaitSeconds, 0.0) << cap << ": the loop sleeps until the next frame";
        EXPECT_LE(rig.window.lastWaitSeconds, interval + 1e-9) << cap;

        // A two-second stall: the late frame is drawn at once and the cadence starts again from
        // it (the next pass, due from then, draws once more); no burst makes up the missed ones.
        const std::uint32_t beforeStall = loop.repaints();
        ASSERT_TRUE(passAfter(rig, 2.0));
        const double stalledAt = rig.counter.seconds();
        // Five passes take 5 ms, less than even the 6.9 ms interval at 144 per second, so no third
        // repaint can fall due and the count of 2 is exact for both caps.
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(passAfter(rig, 0.001));
        EXPECT_EQ(loop.repaints() - beforeStall, 2u) << cap;
        EXPECT_NEAR(loop.nextFrameTime(), stalledAt + interval, 1e-9) << cap;
    }
}

TEST(MainLoop, AChangedCapRepaintsAtOnce) {
    ProgramRig rig;
    rig.settings([](MenuSettings& s) { s.fps = 30; });
    Program& program = rig.playing();
    ASSERT_TRUE(passAfter(rig, 0.001));
    const std::uint32_t before = program.loop()->repaints();
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_EQ(program.loop()->repaints(), before) << "not yet due at 30 per second";
    // The cap is changed on the live menu, as a player would during a game, so the loop has to
    // notice the difference by itself and drop the due time worked out for 30 per second.
    rig.scene.menu.fps = 144;
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_EQ(program.loop()->repaints(), before + 1);
}

// Two seconds would be worth 60 steps. Running them all would make the next pass late as well, so
// the loop stops at three and discards the surplus: what stays in the accumulator is less than one
// step.
TEST(MainLoop, AStallRunsAtMostThreeFixedSteps) {
    ProgramRig rig;
    Program& program = rig.playing();
    const std::uint32_t before = program.loop()->fixedSteps();
    ASSERT_TRUE(passAfter(rig, 2.0));
    EXPECT_EQ(program.loop()->fixedSteps() - before, 3u);
    EXPECT_EQ(rig.progress.steps, 3) << "each step is tallied";
    EXPECT_EQ(rig.replays.recordedSteps, 3) << "and recorded";
    EXPECT_LT(program.loop()->stepAccumulator(), MainLoop::kStep);
}

TEST(MainLoop, InPlayTheTimeNotYetSteppedInterpolates) {
    ProgramRig rig;
    Program& program = rig.playing();
    const std::uint32_t before = program.loop()->fixedSteps();
    ASSERT_TRUE(passAfter(rig, 0.05));
    EXPECT_EQ(program.loop()->fixedSteps() - before, 1u);
    EXPECT_NEAR(program.loop()->stepAccumulator(), 0.05 - 1.0 / 30.0, 1e-9);
    // Interpolation is the leftover time as a share of a step: 0.05 - 0.0333 = 0.0167 s, times 30,
    // is 0.5, so the picture is drawn halfway between two states.
    EXPECT_NEAR(rig.scene.interpolation, (0.05 - 1.0 / 30.0) * 30.0, 1e-9);
}

TEST(MainLoop, PausedByCircumstanceNothingTicksAndNothingIsMadeUpLater) {
    struct Case {
        const char* name;
        std::function<void(ProgramRig&)> pause;
        std::function<void(ProgramRig&)> resume;
    } cases[] = {
        {"the pause menu", [](ProgramRig& r) { openPause(r.scene.menu); },
         [](ProgramRig& r) {
             popScreen(r.scene.menu);
             // Closing the menu is not enough here, because a released mouse pauses the game by
             // itself, as the last case shows.
             r.instance->mainWindow()->setMouseCapture(true);
         }},
        {"another window in front", [](ProgramRig& r) { r.window.foreground = false; },
         [](ProgramRig& r) { r.window.foreground = true; }},
        {"the mouse released", [](ProgramRig& r) { r.instance->mainWindow()->setMouseCapture(false); },
         [](ProgramRig& r) { r.instance->mainWindow()->setMouseCapture(true); }},
    };
    for (const Case& c : cases) {
        ProgramRig rig;
        Program& program = rig.playing();
        const MainLoop& loop = *program.loop();
        // 0.02 s is less than a step, so it waits in the accumulator. That gives the pause
        // something to throw away.
        ASSERT_TRUE(passAfter(rig, 0.02));
        ASSERT_NEAR(loop.stepAccumulator(), 0.02, 1e-9) << c.name;
        const std::uint32_t steps = loop.fixedSteps();

        c.pause(rig);
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(passAfter(rig, 0.05)) << c.name;
        EXPECT_EQ(loop.fixedSteps(), steps) << c.name;
        // The leftover is dropped as well as the paused time, and interpolation goes to 1 so that
        // the picture rests on the latest state.
        EXPECT_EQ(loop.stepAccumulator(), 0.0) << c.name;
        EXPECT_EQ(rig.scene.interpolation, 1.0) << c.name;

        c.resume(rig);
        // Had the 0.02 s from before the pause been kept, it would now add up to 0.04 and run a
        // step. The ten paused passes, worth 15 steps, must not show either.
        ASSERT_TRUE(passAfter(rig, 0.02));
        EXPECT_EQ(loop.fixedSteps(), steps) << c.name << ": the paused time is not made up";
        EXPECT_NEAR(loop.stepAccumulator(), 0.02, 1e-9) << c.name;
    }
}

// Each step turns the view by 32 units and wraps at 4096: two steps take 4090 to 58. The tap to
// the left, pressed and released before the pass, then takes off 32 for one step and leaves 26.
TEST(MainLoop, HeldArrowKeysTurnTheViewEveryStep) {
    ProgramRig rig;
    rig.playing();
    rig.scene.playerYaw = 4090;
    rig.window.push(plat::Event::keyDown(vk::kRight));
    // The extra millisecond keeps rounding from leaving the accumulator just short of the second
    // step. It carries over and does the same for the single step below.
    ASSERT_TRUE(passAfter(rig, 2.0 / 30.0 + 0.001));  // two steps
    EXPECT_EQ(rig.scene.playerYaw, (4090 + 64) % 4096);
    rig.window.push(plat::Event::keyUp(vk::kRight));
    rig.window.push(plat::Event::keyDown(vk::kLeft));
    rig.window.push(plat::Event::keyUp(vk::kLeft));  // a tap still counts for the next step
    ASSERT_TRUE(passAfter(rig, 1.0 / 30.0));
    EXPECT_EQ(rig.scene.playerYaw, (4090 + 32) % 4096);
}

TEST(MainLoop, MoviesPlayInTurnAndThePadSkipsOneOnlyAfterAQuarterSecond) {
    ProgramRig rig;
    fixtures::MovieHeader header;
    header.frameCount = 300;  // 20 s
    header.sectors = 3000;
    fixtures::writeMovie(rig.root, "KVZ", header, 4410);
    // The pad is connected before the program starts, so it is already there when the movies
    // begin.
    const std::int32_t pad = rig.pads.plugIn();
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_TRUE(rig.scene.moviePlaying);
    EXPECT_EQ(rig.scene.movieQueue.size(), 3u) << "LEGAL was skipped, KVZ plays, three wait";
    EXPECT_TRUE(rig.logHas("WARNING: missing or invalid movie LEGAL (skipped)"));

    // The movie's clock runs with the passes (each counts at most 0.1 s).
    const auto pressAt = [&](double movieTime) {
        while (rig.scene.moviePlayer.time + 0.05 < movieTime) ASSERT_TRUE(passAfter(rig, 0.05));
        rig.pads.setButton(pad, 0, true);
        // The passes before this one stop within 0.05 s of the wanted time, so this one lands on
        // it exactly and stays under the 0.1 s limit, beyond which the movie's clock would fall
        // behind.
        ASSERT_TRUE(passAfter(rig, movieTime - rig.scene.moviePlayer.time));
        rig.pads.setButton(pad, 0, false);
    };
    pressAt(0.24);
    // A pass with the button up separates the two presses, so the later one is a press of its own
    // and not the early one still held.
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_TRUE(rig.scene.moviePlayer.playing) << "too early to skip";
    pressAt(0.26);
    EXPECT_FALSE(rig.scene.moviePlayer.playing) << "skipped after a quarter second";
    // A single pass runs through the three missing movies that are left and ends movie playback,
    // without spending a pass on each.
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_FALSE(rig.scene.moviePlaying);
    EXPECT_TRUE(rig.scene.movieQueue.empty()) << "the rest are missing and skipped";
    EXPECT_EQ(fixtures::fileText(rig.root.path() / "decompilation" / "reports" / "movie-playback.log"),
              "Missing or invalid movie: LEGAL\nPlaying KVZ\nMissing or invalid movie: TORVANE\n"
              "Missing or invalid movie: ZANTH\nMissing or invalid movie: INTRO\n");
}

TEST(MainLoop, TheHeartbeatNamesWhatThePlayerIsDoing) {
    ProgramRig rig;
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(passAfter(rig, 0.001));
    EXPECT_TRUE(rig.logHas("Now: Main menu"));

    rig.scene.menu.menuOpen = false;
    rig.scene.menu.gameInProgress = true;
    // The heartbeat speaks once a second, so a full second must go by before the new state can
    // appear.
    ASSERT_TRUE(passAfter(rig, 1.0));
    const std::string level = plat::toUtf8(rig.scene.mission.name);
    ASSERT_FALSE(level.empty());
    // The line ending is part of the search. Without it the text would also match a line that goes
    // on with ", paused".
    EXPECT_TRUE(rig.logHas("Now: Campaign, level " + level + "\r\n"));

    openPause(rig.scene.menu);
    ASSERT_TRUE(passAfter(rig, 0.5));
    EXPECT_FALSE(rig.logHas(", paused")) << "once a second only";
    ASSERT_TRUE(passAfter(rig, 0.5));
    EXPECT_TRUE(rig.logHas("Now: Campaign, level " + level + ", paused\r\n"));
}

// The warning is tied to the text appearing, not to the time it stays: three seconds of the same
// status give one line. A pass with the status cleared makes the same text count as new.
TEST(MainLoop, AProblemShownToThePlayerIsLoggedOnceEachTimeItAppears) {
    ProgramRig rig;
    rig.playing();
    const std::string line = "WARNING (shown to player): Settings could not be saved";
    Menu& menu = rig.scene.menu;
    menu.statusText = L"Settings could not be saved";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(passAfter(rig, 1.0));
    EXPECT_EQ(count(rig.sessionLog(), line), 1u);
    menu.statusText.clear();
    ASSERT_TRUE(passAfter(rig, 1.0));
    menu.statusText = L"Settings could not be saved";
    ASSERT_TRUE(passAfter(rig, 1.0));
    EXPECT_EQ(count(rig.sessionLog(), line), 2u);

    // The menu's status line is read before the banner, so it has to be empty for the banner to be
    // looked at.
    menu.statusText.clear();
    rig.scene.banner = {100, L"Door opened"};
    ASSERT_TRUE(passAfter(rig, 1.0));
    EXPECT_EQ(count(rig.sessionLog(), "WARNING (shown"), 2u) << "only problems are logged";
}

TEST(MainLoop, AReplayOwnsTheClockAndOneThatCannotBePlayedEnds) {
    ProgramRig rig;
    Program& program = rig.playing();
    rig.scene.replayPlayingBack = true;
    const std::uint32_t steps = program.loop()->fixedSteps();
    ASSERT_TRUE(passAfter(rig, 0.02));
    ASSERT_TRUE(passAfter(rig, 0.02));
    EXPECT_EQ(rig.replays.advances, 2);
    // 0.04 s is more than one step, yet no step runs: during playback the loop adds up the time
    // and calls the replay's advance, and the replay decides when to use it.
    EXPECT_NEAR(program.loop()->stepAccumulator(), 0.04, 1e-9) << "the replay's clock keeps it";
    EXPECT_EQ(program.loop()->fixedSteps(), steps);

    // A button pressed during the replay goes into the key tables; it must not act in the next game.
    program.mainWindow()->keys().heldKeys[vk::kRightButton] = 1;
    program.mainWindow()->keys().pressedKeys[vk::kRightButton] = 1;
    ASSERT_TRUE(passAfter(rig, 0.02));
    EXPECT_TRUE(program.mainWindow()->keys().held(vk::kRightButton)) << "kept while the replay plays";

    // From the next pass the replay reports a failure. The loop must log it, end the playback,
    // tell the player and empty the key tables, so that the button pressed during the replay does
    // not act in the game that follows.
    rig.replays.failure = "frame 3 is damaged";
    ASSERT_TRUE(passAfter(rig, 0.02));
    EXPECT_TRUE(rig.logHas("ERROR: replay playback: frame 3 is damaged"));
    EXPECT_EQ(rig.calls.back(), "endPlayback");
    EXPECT_EQ(rig.scene.menu.statusText, L"Replay data could not be played.");
    EXPECT_FALSE(program.mainWindow()->keys().held(vk::kRightButton));
    EXPECT_FALSE(program.mainWindow()->keys().pressed(vk::kRightButton));
}

// While a session is active it gets the pass's input and time and the loop's own steps stand
// still, with nothing left in the accumulator. Otherwise the world would be stepped twice, or the
// saved time would run when the session ends.
TEST(MainLoop, ACoopSessionStepsTheWorldItselfAndHandsBackWhenItEnds) {
    ProgramRig rig;
    Program& program = rig.playing();
    rig.coop.active = true;
    rig.window.push(plat::Event::keyDown(rig.scene.menu.keyBindings[KeyAction::Forward]));
    const std::uint32_t steps = program.loop()->fixedSteps();
    ASSERT_TRUE(passAfter(rig, 0.05));
    ASSERT_EQ(rig.coop.frameSteps.size(), 1u);
    EXPECT_TRUE(rig.coop.frameSteps[0].allowed);
    EXPECT_EQ(rig.coop.frameSteps[0].move, 1.0);
    EXPECT_EQ(program.loop()->fixedSteps(), steps);
    EXPECT_EQ(program.loop()->stepAccumulator(), 0.0);
    EXPECT_GT(rig.coop.pumps, 0);

    // The session ends inside its own step. The loop must notice that within the same pass and go
    // on alone: the pass's 0.05 s then pays for exactly one plain step.
    rig.coop.endAfterStep = true;
    ASSERT_TRUE(passAfter(rig, 0.05));
    EXPECT_EQ(rig.coop.frameSteps.size(), 2u);
    EXPECT_EQ(program.loop()->fixedSteps(), steps + 1) << "the pass goes on with plain steps";
}

TEST(MainLoop, PhotoModeMovesOnlyItsCameraAndAltFreesThePointerForTheSlider) {
    ProgramRig rig;
    Program& program = rig.playing();
    enterPhotoMode(rig.scene);
    ASSERT_TRUE(rig.scene.photo.active);
    const double z = rig.scene.photo.z;
    const std::uint32_t steps = program.loop()->fixedSteps();
    rig.window.push(plat::Event::keyDown(vk::letter('W')));
    // The camera is moved by elapsed time and not by the fixed steps, whose count stays the same.
    // One thirtieth of a second with W held covers the camera's speed once.
    ASSERT_TRUE(passAfter(rig, 1.0 / 30.0));
    EXPECT_NEAR(rig.scene.photo.z - z, rig.scene.photo.speed, 1e-6) << "one step's worth forward at yaw 0";
    EXPECT_EQ(program.loop()->fixedSteps(), steps);
    EXPECT_EQ(program.loop()->stepAccumulator(), 0.0);

    // Alt is read from the window on each pass and not sent as an event. Letting it go must
    // capture the mouse again without a click, or the camera could no longer be turned.
    rig.window.alt = true;
    ASSERT_TRUE(passAfter(rig, 0.01));
    EXPECT_TRUE(rig.scene.photo.sliderMode);
    EXPECT_FALSE(program.mainWindow()->mouseCaptured());
    rig.window.alt = false;
    ASSERT_TRUE(passAfter(rig, 0.01));
    EXPECT_FALSE(rig.scene.photo.sliderMode);
    EXPECT_TRUE(program.mainWindow()->mouseCaptured());
}

TEST(MainLoop, TheFrameRateIsMeasuredOverASecondOfRepaints) {
    ProgramRig rig;
    rig.settings([](MenuSettings& s) { s.fps = 0; });
    Program& program = rig.playing();
    // Without a cap each pass repaints, so passes 0.02 s apart give 50 frames per second. Sixty of
    // them last 1.2 s, enough to fill the one-second measuring period.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(passAfter(rig, 0.02));
    EXPECT_NEAR(program.loop()->measuredFps(), 50.0, 1.0);
    EXPECT_EQ(rig.scene.frameRate, program.loop()->measuredFps());
    EXPECT_GT(rig.scene.frameRateMeter.fps, 0.0) << "the on-screen meter is fed while focused";
    // Losing focus resets the meter's last time to -1, so the time spent in the background is not
    // later taken for one very long frame.
    rig.window.foreground = false;
    ASSERT_TRUE(passAfter(rig, 0.01));
    EXPECT_EQ(rig.scene.frameRateMeter.lastTime, -1.0) << "and reset while not";
}

}  // namespace
}  // namespace morvath::app
