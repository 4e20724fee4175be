// Start-up, shutdown and the top-level handler of the game program.

#include "app/startup/program.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "app/startup/game_data_check.h"
#include "app/window/gpu_frame_painter.h"
#include "app/window/monitors.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "modes/save_slot_list.h"
#include "platform/system/process.h"

namespace morvath::app {
namespace {

constexpr std::uint32_t kAudioMessageTicks = 300;
constexpr std::uint32_t kGpuMessageTicks = 300;
constexpr std::uint32_t kPadMessageTicks = 180;
constexpr std::int32_t kWindowWidth = 1280;
constexpr std::int32_t kWindowHeight = 800;

}  // namespace

Program::Program(Scene& scene, ProgramPlatform platform, ProgramParts parts)
    : scene_(scene),
      platform_(std::move(platform)),
      parts_(std::move(parts)),
      modes_(scene),
      gamepad_(platform_.pads) {}

Program::~Program() {
    // The Scene outlives the program; nothing it keeps may point into it afterwards.
    if (scene_.services.gameModes == &modes_) scene_.services.gameModes = nullptr;
    scene_.services.render = nullptr;
    // openWindow() gives the co-op plugin a callback that captures this program. A plugin passed
    // in through ProgramParts can outlive the program, so an empty callback takes its place.
    coop().onEnteredPlay({});
}

int Program::run() {
    try {
        // A code from start() ends the run without the loop or shutdown(): it is returned before
        // window_ and loop_ are made, and pass() and shutdown() use them without a null check.
        if (const std::optional<int> code = start()) return *code;
        while (pass()) {
        }
        return shutdown();
    } catch (const std::exception& error) {
        return fail(error);
    }
}

// Gives std::nullopt once loop_ is built and pass() may be called. A failure the game cannot go on
// without is thrown, which run() hands to fail().
std::optional<int> Program::start() {
    plat::SessionLog& log = platform_.sessionLog;
    commandLine_ = parseCommandLine(platform_.arguments, platform_.currentFolder);
    // Decides whether fail() writes the failure record, and changes as start-up moves on: the
    // option loop's mark while the first level loads, checkMarked while the chosen check runs,
    // then false for the interactive game.
    selfCheckRunning_ = commandLine_.selfCheckRunning;
    const std::filesystem::path root = plat::rootFolderOf(platform_.programPath);
    scene_.root = root;
    if (commandLine_.sessionLog) log.openSessionLog(root, commandLine_.whole);

    // The switches act before the disc check and the level load, so they work with no imported
    // disc.
    switch (commandLine_.crashSwitch) {
        case CrashSwitch::None: break;
        case CrashSwitch::Crash:
            log.logSessionState("crash check", "Crash report check");
            platform_.simulateCrash();
            return 3;
        case CrashSwitch::Error:
            log.logSessionState("error check", "Error log check");
            log.logSessionError("simulated minor error (the game carried on)");
            log.closeSessionLog(0);
            return 0;
        case CrashSwitch::Abort:
            log.logSessionState("abort check", "Crash report check");
            platform_.simulateAbort();
            return 3;
    }

    scene_.levelPath = root / "GameData" / "PS1" / "CD" / "SECT11" / "L111LEV.MAP";
    if (commandLine_.level) scene_.levelPath = *commandLine_.level;
    // Also checked when `--level` was given: a level elsewhere does not stand in for the imported
    // disc.
    if (const std::string missing = missingGameDataMessage(root); !missing.empty()) throw std::runtime_error(missing);

    scene_.services.gameModes = &modes_;
    scene_.services.makeAudioEngine = parts_.makeAudioEngine;
    scene_.load(false);
    screens_ = std::make_unique<SceneMenuScreens>(scene_);

    if (!commandLine_.selfCheck.empty()) {
        selfCheckRunning_ = commandLine_.checkMarked;
        // No code means the plugin did not run the option. The throw ends the run with 1, so a
        // check that never ran cannot pass for a success.
        if (const std::optional<int> code = selfChecks().run(scene_, commandLine_)) return code;
        throw std::runtime_error("This build has no self-check " + commandLine_.selfCheck);
    }

    Menu& menu = scene_.menu;
    plat::Displays& displays = platform_.displays;
    // `displays` is itself a reference, so the capture refers to the platform's object and stays
    // valid after start() returns.
    menu.services.enumerateMonitors = [&displays] { return enumerateMonitors(displays); };
    menu.services.saveSlots = &progressSlotReader();
    initMenu(menu, root, {});
    if (menu.settingsFileUnreadable) {
        log.logSessionLine("settings.cfg could not be read; playing with the default settings and leaving the file as it is");
    }
    scene_.replayRecording = true;
    if (!progress().loadAchievements(root / "decompilation" / "user" / "achievements.txt")) {
        log.logSessionLine("achievements.txt could not be read; no achievement counts as unlocked and the file is left as it is");
    }
    // No check was asked for, so a failure from here on leaves no failure record and goes to the
    // error box.
    selfCheckRunning_ = false;
    openMain(menu, false);
    scene_.mission.briefShowing = 1;

    openWindow();
    if (!scene_.audio || !scene_.audio->start()) {
        log.logSessionError("audio device could not start");
        warnOnScreen(kAudioMessageTicks, L"Audio device could not start");
    }
    window_->applyDisplayMode();
    startRenderer();
    platform_.window.show();
    platform_.window.raise();

    if (scene_.audio) {
        scene_.audio->setVolumes(menu.sfx, menu.music);
        scene_.audio->setHeadphoneMode(menu.headphoneAudio);
    }
    scene_.updateMusic();
    if (scene_.audio) scene_.audio->setGameplayPaused(false);

    scene_.moviesEnabled = true;
    for (const std::string_view movie : kStartupMovies) scene_.queueMovie(std::string(movie));

    gamepad_.bindings = kDefaultPadBindings;
    if (!gamepad_.init()) {
        warnOnScreen(kPadMessageTicks, L"Controller input could not start; keyboard/mouse are available");
    }

    padCommands_ = std::make_unique<GamepadCommands>(scene_, *window_, gamepad_, *services_, platform_.ticks);
    // Made last because it takes references to the window, the gamepad and padCommands_. Its final
    // argument needs the outcome of startRenderer(): a GPU renderer that failed to start has been
    // reset, so it counts as none.
    loop_ = std::make_unique<MainLoop>(
        scene_, LoopPlatform{*window_, platform_.window, platform_.counter, platform_.ticks, log, gamepad_, *padCommands_},
        LoopPlugins{coop(), replays(), progress()}, gpu_ != nullptr);
    if (startupWarning_.countdown != 0) loop_->showWhenPlayBegins(startupWarning_);
    return std::nullopt;
}

void Program::warnOnScreen(std::uint32_t ticks, const std::wstring& text) {
    // Several warnings of one start-up are read together, in the order they happened.
    startupWarning_.text = startupWarning_.text.empty() ? text : startupWarning_.text + L". " + text;
    // The joined text keeps the longest time asked for: no sound (300) followed by no pads (180)
    // stays at 300.
    startupWarning_.countdown = std::max(startupWarning_.countdown, ticks);
    scene_.banner = startupWarning_;
    // The game starts on the main menu, which shows no banner: its status line says it there.
    scene_.menu.statusText = startupWarning_.text;
}

// Builds a chain in which each object takes the one before it: commands_, then services_, then
// window_. The commands need the window too, so attach() closes the circle once it exists.
void Program::openWindow() {
    ShellPlatform shell{platform_.window, platform_.wallClock, {}};
    // Wrapped only when the part is there: a lambda around an empty std::function would look
    // usable and throw std::bad_function_call when called.
    if (parts_.drawSoftwareFrame) {
        shell.drawSoftwareFrame = [this](Canvas& canvas) { parts_.drawSoftwareFrame(scene_, canvas); };
    }
    plat::SessionLog& log = platform_.sessionLog;
    const auto sessionError = [&log](std::string_view text) { log.logSessionError(text); };
    commands_ = std::make_unique<ProgramMenuHost>(coop(), replays(), platform_.desktop, sessionError);
    services_ = std::make_unique<ProgramShellServices>(scene_, std::move(shell), *commands_, coop(), replays());

    // A window for OpenGL only when a GPU renderer will be asked for: a player who picks the
    // software renderer may have a graphics driver that cannot be trusted.
    platform_.window.setOpenGlWanted(parts_.makeGpuRenderer && chosenBackEnd() < kSoftwareRenderer);
    // Hidden until the display mode and the renderer are set up.
    if (!platform_.window.create(kWindowTitle, kWindowWidth, kWindowHeight, true)) {
        platform_.sessionLog.logSessionLine("The window system refused the window: " + platform_.window.error());
        throw std::runtime_error("Cannot create window");
    }
    window_ = std::make_unique<MainWindow>(scene_,
                                           MainWindowPlatform{platform_.window, platform_.displays, platform_.ticks,
                                                              platform_.wallClock, sessionError,
                                                              [this] { releaseRenderer(); }},
                                           *services_, painterSlot_);
    commands_->attach(window_.get());
    // The guest's game starts with the host's snapshot: its window takes the mouse then, and no
    // key pressed in the lobby acts in the game, as after the host's own Start.
    coop().onEnteredPlay([this] {
        if (!window_) return;
        window_->keys().clear();
        window_->setMouseCapture(true);
    });
}

// With 99 (not given) the menu's renderer setting decides, otherwise the command line's value.
// Callers test the result with `< kSoftwareRenderer`, so 0 to 2 ask for a GPU; a negative choice
// would wrap to a huge unsigned number and count as software.
std::uint32_t Program::chosenBackEnd() const {
    return commandLine_.rendererChoice == kRendererFromSettings ? scene_.menu.renderer
                                                                : static_cast<std::uint32_t>(commandLine_.rendererChoice);
}

// Needs the window open, since the GPU renderer is made on it. A back end that will not start
// leaves gpu_ null, and everything below then sets up the software path.
void Program::startRenderer() {
    Menu& menu = scene_.menu;
    const std::uint32_t backEnd = chosenBackEnd();
    std::string softwareChoice;
    if (backEnd < kSoftwareRenderer) {
        if (parts_.makeGpuRenderer) {
            gpu_ = parts_.makeGpuRenderer();
            if (!gpu_->initBackend(scene_.root, backEnd, menu.vsync)) {
                // Read before reset() destroys the renderer. A text here means software was
                // settled on, and it is only logged as the reason; an empty one means the back end
                // failed, which is logged as an error and shown to the player.
                softwareChoice = gpu_->softwareChoice();
                gpu_.reset();
                if (softwareChoice.empty()) {
                    platform_.sessionLog.logSessionError("GPU renderer unavailable (requested backend " +
                                                         std::to_string(backEnd) + "); using software");
                    warnOnScreen(kGpuMessageTicks, L"GPU renderer unavailable; using software");
                }
            }
        } else {
            platform_.sessionLog.logSessionLine("This build has no GPU renderer; drawing in software");
        }
    }
    if (gpu_) {
        platform_.sessionLog.logSessionLine("Renderer: " + gpu_->rendererName());
    } else if (!softwareChoice.empty()) {
        platform_.sessionLog.logSessionLine("Renderer: software (" + softwareChoice + ")");
    } else {
        platform_.sessionLog.logSessionLine("Renderer: software");
    }
    if (parts_.makeFramePainter) painter_ = parts_.makeFramePainter(scene_, gpu_.get());
    painterSlot_.target = painter_.get();
    // A picture that does not draw through the renderer itself gets the GPU frame around it.
    if (painter_ && gpu_ && gpu_->frameRenderer() && !painter_->hasGpuRenderer()) {
        // Holds references to both painter_ and the frame renderer inside gpu_, so it has to be
        // destroyed before either.
        gpuPainter_ = std::make_unique<GpuFramePainter>(*gpu_->frameRenderer(), *painter_,
                                                        [this](std::string_view line) { window_->recordDrawFailure(line); });
        painterSlot_.target = gpuPainter_.get();
    }
    commands_->setGpuRenderer(gpu_.get());
    if (gpu_) {
        scene_.services.render = gpu_->sceneServices();
        applyMsaaAndFiltering(*gpu_, menu);  // the back end took the vsync setting already
    } else {
        // Software drawing offers no multisampling, so 0 is the sole choice and replaces whatever
        // the settings held.
        menu.msaaChoices = {0};
        menu.msaa = 0;
    }
}

// Call only after start() has returned std::nullopt, as window_ is used unchecked. The window's
// quit code becomes the process's exit code.
int Program::shutdown() {
    replays().finishRecording(scene_);
    window_->restoreDisplaySettings();
    releaseRenderer();
    window_->setMouseCapture(false);
    platform_.sessionLog.closeSessionLog(0);
    const int exitCode = window_->quitCode();
    gamepad_.shutdown();
    return exitCode;
}

// The slot is emptied first, so a frame drawn during the release does nothing. Then objects go
// before what they refer to: gpuPainter_, painter_, the pointers held by the Scene and the
// commands, and gpu_ last. The window's callback and shutdown() can both call this; the second
// call finds only null pointers.
void Program::releaseRenderer() {
    painterSlot_.target = nullptr;
    gpuPainter_.reset();
    painter_.reset();
    scene_.services.render = nullptr;
    if (commands_) commands_->setGpuRenderer(nullptr);
    gpu_.reset();
}

// Disk errors are ignored, since this runs inside the top-level handler: the folder's error code
// is dropped and the streams do not throw. Each run replaces the earlier record.
void Program::writeFailureRecord(const std::exception& error) const {
    const std::filesystem::path reports = scene_.root / "decompilation" / "reports";
    std::error_code ignored;
    std::filesystem::create_directories(reports, ignored);
    std::ofstream(reports / "exploration_checks.json", std::ios::binary | std::ios::trunc) << "{\"status\":\"failed\"}\n";
    std::ofstream(reports / "exploration-error.txt", std::ios::binary | std::ios::trunc) << error.what();
}

// If parsing the command line is what threw, commandLine_ and selfCheckRunning_ still hold their
// defaults, so the failure is treated as an ordinary run's and goes to the error box.
int Program::fail(const std::exception& error) {
    const bool selfCheckRun = !commandLine_.selfCheck.empty();
    if (selfCheckRun && platform_.standardError) platform_.standardError(error.what());
    if (selfCheckRunning_) writeFailureRecord(error);
    // Logged where the run keeps a session log (ordinary runs, the Extermination views and shot).
    plat::SessionLog& log = platform_.sessionLog;
    log.logSessionError(error.what());
    log.closeSessionLog(1);
    if (selfCheckRun || selfCheckRunning_) return 1;
    std::string text = error.what();
    if (log.enabled()) text += kLogSavedSentence;
    if (platform_.errorBox) platform_.errorBox(text);
    return 1;
}

}  // namespace morvath::app
