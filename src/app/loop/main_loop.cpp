// One pass of the main loop, and the fixed simulation step.

#include "app/loop/main_loop.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/window/virtual_keys.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;

constexpr std::uint32_t kMovieSkipActions = padaction::kAccept | padaction::kBack | padaction::kPause;

}  // namespace

MainLoop::MainLoop(Scene& scene, LoopPlatform platform, LoopPlugins plugins, bool gpuRenderer)
    : scene_(scene), platform_(platform), plugins_(plugins), gpuRenderer_(gpuRenderer) {
    // One reading starts all three clocks, so the first pass counts only the time since
    // construction.
    const double now = platform_.counter.seconds();
    lastCounter_ = now;
    nextFrameTime_ = now;
    fpsWindowStart_ = now;
    lastFps_ = scene_.menu.fps;
}

bool MainLoop::pass() {
    MainWindow& window = platform_.mainWindow;
    // Checked on both sides of the pump, because handling the events can itself raise the quit
    // request.
    if (!window.quitRequested()) platform_.window.pumpEvents(window);
    if (window.quitRequested()) return false;

    plugins_.coop.pumpMessages();
    heartbeat_.beat(scene_, platform_.sessionLog, platform_.ticks.tickMs(), measuredFps_, gpuRenderer_);

    const double now = platform_.counter.seconds();
    // The upper limit keeps a long stall from turning into many steps: 0.1 s is worth about three.
    // Storing the real time in lastCounter_ discards the excess for good.
    const double dt = std::clamp(now - lastCounter_, 0.0, kLongestPass);
    lastCounter_ = now;
    const bool focused = platform_.window.isForeground();

    Menu& menu = scene_.menu;
    platform_.gamepad.bindings = menu.padBindings;
    GamepadState pad = platform_.gamepad.poll(menu.padDeadzone / 100.0, focused && menu.controller);

    // This order matters: closing a finished movie first lets the next queued one start in the
    // same pass, and playMovies must clear the pad before runGamepadPass reads it.
    endFinishedMovie();
    playMovies(pad, dt, focused);
    platform_.padCommands.runGamepadPass(pad, dt, focused);
    if (!scene_.moviePlaying && scene_.movieQueue.empty()) scene_.updateMusic();

    // A grenade press latched before a brief or menu appeared is dropped, so it cannot throw when
    // play resumes.
    if (scene_.mission.briefShowing != 0 || menu.menuOpen) platform_.padCommands.grenadeLatch = false;
    updateSliderMode(focused);
    advance(pad, dt, focused);
    repaint(now, focused);
    wait();
    lastFps_ = menu.fps;
    platform_.padCommands.padWasConnected = pad.connected;
    return true;
}

std::filesystem::path MainLoop::moviePlaybackLog() const {
    return scene_.root / "decompilation" / "reports" / "movie-playback.log";
}

void MainLoop::appendMovieLog(const std::string& line) const {
    const std::filesystem::path file = moviePlaybackLog();
    // A folder that cannot be made is not reported, and a stream that failed to open ignores the
    // write, so a failed log entry does not stop the movie.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << line << '\n';
}

void MainLoop::endFinishedMovie() {
    // The Scene's flag stays set after the player's own flag drops, and that difference marks a
    // movie that has ended or been skipped but is not yet closed.
    if (!scene_.moviePlaying || scene_.moviePlayer.playing) return;
    MainWindow& window = platform_.mainWindow;
    if (scene_.audio) scene_.audio->stopMovieAudio();
    scene_.moviePlayer.close();
    scene_.moviePlaying = false;
    if (scene_.mission.briefShowing != 0) {
        // The brief types itself out again from its start, now that it can be seen.
        scene_.briefStartTick = platform_.ticks.tickMs();
        scene_.briefRevealed = false;
    }
    const Menu& menu = scene_.menu;
    if (scene_.audio) scene_.audio->setGameplayPaused(menu.menuOpen && menu.gameInProgress);
    // With another movie queued the mouse stays free, since playMovies would release it again at
    // once.
    if (scene_.movieQueue.empty() && !menu.menuOpen && menu.gameInProgress) window.setMouseCapture(true);
    // Keys pressed during the movie must not act in the game that follows.
    window.keys().clear();
}

void MainLoop::playMovies(GamepadState& pad, double dt, bool focused) {
    plat::SessionLog& log = platform_.sessionLog;
    // Movies that cannot be opened are logged and passed over until one opens or the queue is
    // empty.
    while (!scene_.moviePlaying && !scene_.movieQueue.empty()) {
        const std::string name = scene_.movieQueue.front();
        scene_.movieQueue.pop_front();
        const std::filesystem::path header = scene_.root / "GameData" / "PS1" / "Movies" / (name + ".fmv");
        if (!scene_.moviePlayer.open(header)) {
            log.logSessionLine("WARNING: missing or invalid movie " + name + " (skipped)");
            appendMovieLog("Missing or invalid movie: " + name);
            continue;
        }
        scene_.moviePlaying = true;
        platform_.mainWindow.setMouseCapture(false);
        if (scene_.audio) scene_.audio->setGameplayPaused(true);
        std::filesystem::path sound = header;
        sound.replace_extension(".pcm");
        if (scene_.audio && std::filesystem::exists(sound)) {
            // A movie whose sound cannot play is shown without it.
            try {
                scene_.audio->playMovieAudio(sound);
            } catch (const std::exception& e) {
                log.logSessionError("movie " + name + " audio: " + e.what());
                appendMovieLog(name + ": " + e.what());
            }
        }
        appendMovieLog("Playing " + name);
    }
    if (!scene_.moviePlaying) return;

    if (scene_.audio) scene_.audio->setMoviePaused(!focused);
    scene_.moviePlayer.advance(dt, focused);
    platform_.gamepad.stopRumble();
    // A skip press before kMovieSkipSeconds of movie time has no effect and is not remembered,
    // because the pad is cleared below.
    if ((pad.pressedActions & kMovieSkipActions) != 0 && scene_.moviePlayer.time >= GamepadCommands::kMovieSkipSeconds) {
        scene_.moviePlayer.playing = false;  // the next pass closes it
    }
    // The pad belongs to the movie for the rest of the pass.
    pad.clearInput();
    platform_.padCommands.grenadeLatch = false;
}

void MainLoop::updateSliderMode(bool focused) {
    // Slider mode is left as it is while the window is unfocused, whatever the Alt key does.
    if (!focused) return;
    PhotoModeState& photo = scene_.photo;
    const bool wanted = photo.active && photo.guidesVisible && platform_.window.altDown();
    if (wanted == photo.sliderMode) return;
    // Alt held in photo mode frees the pointer for the depth-of-field slider.
    photo.sliderMode = wanted;
    platform_.mainWindow.endSliderDrag();
    photo.sliderDragging = false;
    platform_.mainWindow.setMouseCapture(!wanted);
}

void MainLoop::advance(const GamepadState& pad, double dt, bool focused) {
    MainWindow& window = platform_.mainWindow;
    const Menu& menu = scene_.menu;
    // All the conditions for ordinary play. A released mouse alone is enough to pause the
    // simulation.
    bool allowed = !scene_.moviePlaying && scene_.movieQueue.empty() && !menu.menuOpen && window.mouseCaptured() &&
                   platform_.window.isForeground();

    if (scene_.replayPlayingBack) {
        try {
            plugins_.replays.advancePlayback(dt, stepAccumulator_);
        } catch (const std::exception& e) {
            platform_.sessionLog.logSessionError(std::string("replay playback: ") + e.what());
            plugins_.replays.endPlayback();
            scene_.menu.statusText = L"Replay data could not be played.";
        }
        // Buttons pressed while the replay played must not act in the next game.
        if (!scene_.replayPlayingBack) window.keys().clear();
        // Only photo mode's camera moves during a replay.
        allowed = focused && scene_.photo.active && scene_.replayPlayingBack;
    }

    bool handled = false;
    if (plugins_.coop.sessionActive()) {
        // Called even when play is not allowed, because the session still needs its frame step;
        // the flag is passed on to it.
        coopAdvance(pad, dt, allowed);
        // A session that ended in its step leaves the rest of the pass to the ordinary branches.
        if (plugins_.coop.sessionActive() || !allowed) {
            stepAccumulator_ = 0.0;
            handled = true;
        }
    }
    if (!handled) {
        if (scene_.replayPlayingBack && !allowed) {
            // The replay's clock owns the accumulator.
        } else if (allowed && scene_.photo.active) {
            platform_.padCommands.movePhotoCamera(dt, pad);
            window.keys().pressedKeys.fill(0);
            if (!scene_.replayPlayingBack) stepAccumulator_ = 0.0;
        } else if (allowed) {
            if (bannerForPlay_.countdown != 0 && scene_.mission.briefShowing == 0) {
                // The waiting banner is moved out and left empty, so it shows once. If another
                // banner is up it waits for a later pass.
                if (scene_.banner.countdown == 0) scene_.banner = std::exchange(bannerForPlay_, {});
                else if (scene_.banner.text == bannerForPlay_.text) bannerForPlay_ = {};  // still showing
            }
            stepAccumulator_ += dt;
            // With 0.02 s left over and a dt of 0.05 s, two steps run and about 0.003 s stays for
            // the next pass. That remainder keeps the simulation at 30 steps a second at any
            // repaint rate.
            while (stepAccumulator_ >= kStep) {
                fixedStep(pad);
                stepAccumulator_ -= kStep;
            }
        } else {
            stepAccumulator_ = 0.0;  // paused: nothing is made up later
        }
    }

    if (scene_.menu.menuOpen && window.mouseCaptured()) window.setMouseCapture(false);
    if (!plugins_.coop.sessionActive() && !scene_.replayPlayingBack) {
        // The fraction of a step already elapsed: 0.01 s left over gives 0.3. While paused it is
        // 1. Co-op and replays are left out, so this does not overwrite their value.
        scene_.interpolation = allowed ? stepAccumulator_ * 30.0 : 1.0;
    }
}

bool MainLoop::keyDown(std::uint32_t action) const {
    const KeyState& keys = platform_.mainWindow.keys();
    const std::uint32_t code = scene_.menu.keyBindings[action];
    // Counting the pressed flag too lets a key tapped and released between two steps still act in
    // the next one.
    return keys.held(code) || keys.pressed(code);
}

double MainLoop::keyValue(std::uint32_t action) const { return keyDown(action) ? 1.0 : 0.0; }

double MainLoop::axis(std::uint32_t plus, std::uint32_t minus, float stick) const {
    // Opposite keys cancel out, and a key together with a stick cannot exceed full speed: 1 + 0.5
    // gives 1.
    return std::clamp(keyValue(plus) - keyValue(minus) + stick, -1.0, 1.0);
}

MainLoop::StepControls MainLoop::stepControls(const GamepadState& pad) const {
    const KeyState& keys = platform_.mainWindow.keys();
    StepControls controls;
    controls.fire = keys.held(vk::kLeftButton) || keys.pressed(vk::kLeftButton) || keyDown(KeyAction::Fire) ||
                    (pad.actions & padaction::kFire) != 0;
    controls.move = axis(KeyAction::Forward, KeyAction::Backward, pad.leftY);
    controls.strafe = axis(KeyAction::StrafeRight, KeyAction::StrafeLeft, pad.leftX);
    controls.sprint = keyDown(KeyAction::Sprint) || (pad.actions & padaction::kSprint) != 0;
    return controls;
}

void MainLoop::coopAdvance(const GamepadState& pad, double dt, bool allowed) {
    KeyState& keys = platform_.mainWindow.keys();
    GamepadCommands& commands = platform_.padCommands;
    const StepControls controls = stepControls(pad);
    scene_.fireHeld = allowed && controls.fire;
    // Read before both sources are cleared below. They are cleared even when play is not allowed,
    // so a press made then is not kept for later.
    const bool grenade = commands.grenadeLatch || keys.pressed(scene_.menu.keyBindings[KeyAction::Grenade]);
    plugins_.coop.frameStep(dt, allowed, controls.move, controls.strafe, controls.sprint, grenade);
    keys.pressedKeys.fill(0);
    commands.grenadeLatch = false;
}

void MainLoop::fixedStep(const GamepadState& pad) {
    MainWindow& window = platform_.mainWindow;
    KeyState& keys = window.keys();
    GamepadCommands& commands = platform_.padCommands;
    const Menu& menu = scene_.menu;
    const auto arrow = [&](std::uint32_t code) { return keys.held(code) || keys.pressed(code) ? 1 : 0; };

    if (!scene_.exitFadeActive) {
        // A held arrow turns 32 of the 4096 yaw units per step, so a full turn takes 128 steps,
        // about 4.3 s.
        scene_.playerYaw = (scene_.playerYaw + kArrowTurn * (arrow(vk::kRight) - arrow(vk::kLeft))) & 0xFFF;
    }
    const StepControls controls = stepControls(pad);
    scene_.fireHeld = controls.fire;
    // A throw request still pending in the Scene is kept; assigning unconditionally could
    // overwrite it with false.
    if (!scene_.throwRequest) {
        scene_.throwRequest = keys.pressed(menu.keyBindings[KeyAction::Grenade]) || commands.grenadeLatch;
    }
    // Must be taken before the tick, since rumbleAfterStep is given these notes once the step has
    // run.
    const StepNotes before = commands.noteBeforeStep();
    scene_.useRequest = keyDown(KeyAction::Use) || (pad.actions & padaction::kUse) != 0;
    scene_.useHeld = scene_.useRequest;  // a downed Handler is revived by holding use

    scene_.tick(controls.move, controls.strafe, controls.sprint);
    scene_.tickRules();
    // Recorded before the check that may finish the recording, so the step that passes the mission
    // is part of the replay.
    plugins_.replays.recordStep();
    if (scene_.missionPassed || (menu.menuOpen && !menu.gameInProgress)) plugins_.replays.finishRecording(scene_);
    plugins_.progress.afterStep();
    if (menu.menuOpen && window.mouseCaptured()) window.setMouseCapture(false);
    commands.rumbleAfterStep(before);
    // Cleared in each step, so when one pass runs several steps a press acts only in the first,
    // while held keys act in all of them.
    keys.pressedKeys.fill(0);
    commands.grenadeLatch = false;
    ++fixedSteps_;
}

void MainLoop::repaint(double now, bool focused) {
    const std::uint32_t cap = scene_.menu.fps;
    if (cap != lastFps_) nextFrameTime_ = now;  // a new cap shows at once
    if (now < nextFrameTime_) return;

    PhotoModeState& photo = scene_.photo;
    if (photo.active) {
        // These count repaints, not time: the 45-frame camera speed banner lasts 0.75 s at 60
        // repaints a second and 1.5 s at 30.
        if (photo.bannerFrames != 0) --photo.bannerFrames;
        if (photo.flashFrames != 0) --photo.flashFrames;
    }
    if (!platform_.mainWindow.quitRequested()) platform_.mainWindow.paint();
    const double painted = platform_.counter.seconds();
    if (focused) {
        scene_.frameRateMeter.update(painted);
    } else {
        // Starting the meter afresh keeps the unfocused time out of the next reading.
        scene_.frameRateMeter = FrameRateMeter{};
    }

    // Added to the due time, not to now, so small delays do not build up: at a cap of 50, a frame
    // due at 2.000 and handled at 2.003 is followed by one due at 2.020. A cap of 0 makes the next
    // frame due immediately.
    const double next = cap != 0 ? nextFrameTime_ + 1.0 / cap : now;
    ++windowRepaints_;
    ++repaints_;
    if (now - fpsWindowStart_ >= 1.0) {
        // Divides by the real length of the window, which is at least a second: 61 repaints in
        // 1.02 s give about 59.8.
        measuredFps_ = windowRepaints_ / (now - fpsWindowStart_);
        scene_.frameRate = measuredFps_;
        windowRepaints_ = 0;
        fpsWindowStart_ = now;
    }
    // A late frame starts the cadence again from now rather than repainting in a burst.
    nextFrameTime_ = std::max(now, next);
}

void MainLoop::wait() {
    if (platform_.mainWindow.quitRequested()) return;
    // The clock is read again because painting took time. With a cap of 0 the due time has already
    // passed, so there is no wait.
    const double remaining = nextFrameTime_ - platform_.counter.seconds();
    if (remaining > 0.0) platform_.window.waitForInputOrTimeout(std::max(remaining, 1e-7));
}

}  // namespace morvath::app
