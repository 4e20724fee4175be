// kelvarin, the game program: builds the platform's objects and the Scene, hands them to the
// program and returns its exit code.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/replays/program_replays.h"
#include "app/shell/check_window_procedure.h"
#include "app/shell/coop_runtime_plugin.h"
#include "app/shell/self_check_plugin.h"
#include "app/startup/mode_progress.h"
#include "app/startup/program.h"
#include "app/window/composer_painter.h"
#include "app/window/device_gpu_renderer.h"
#include "audio/kelvarin_audio.h"
#include "coop/network/coop_session.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/diagnostics/session_log.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/software_rasteriser.h"
#include "platform/video/gl_context.h"
#include "platform/input/sdl_pad_source.h"
#include "platform/net/private_channel.h"
#include "platform/system/child_process.h"
#include "platform/system/clock.h"
#include "platform/system/identity.h"
#include "platform/system/local_time.h"
#include "platform/system/process.h"
#include "platform/window/clipboard.h"
#include "platform/window/message_box.h"
#include "platform/window/sdl_displays.h"
#include "platform/window/sdl_window.h"
#include "scene/scene.h"

namespace {

// The crash-report switch's fault: a real write through a null pointer the compiler cannot see.
void writeThroughNullPointer() {
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

std::filesystem::path currentFolder() {
    std::error_code error;
    return std::filesystem::current_path(error);
}

// The GPU renderer's device: OpenGL through a context on the game window.
std::unique_ptr<morvath::gpu::Device> windowGlDevice(const morvath::plat::SdlWindow& window, std::string& why) {
    if (!window.openGl()) {
        why = "the window system made the window without OpenGL (" + window.openGlError() + ")";
        return nullptr;
    }
    std::unique_ptr<morvath::plat::GlContext> context = morvath::plat::createSdlGlContext(window.sdlWindow(), &why);
    if (context == nullptr) return nullptr;
    return morvath::gpu::makeGlDevice(std::move(context));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace morvath;

    const auto ticks = std::make_shared<plat::SteadyMillisecondClock>();
    const plat::SteadySecondsClock counter;
    const plat::HostWallClock wallClock;
    plat::HostChildLauncher desktop;
    // Made for OpenGL when the program asks for a GPU renderer; the software picture is shown on
    // the window's own surface.
    const std::unique_ptr<plat::SdlWindow> window = plat::makeSdlWindow();
    const std::unique_ptr<plat::Displays> displays = plat::makeSdlDisplays();
    const std::unique_ptr<plat::PadSource> pads = plat::makeSdlPadSource();

    ScenePlatform scenePlatform;
    scenePlatform.clock = ticks;
    Scene scene(std::move(scenePlatform));

    // Co-op: the transport program beside the game, the desktop's clipboard for the invitation.
    plat::HostPrivateChannels coopChannels;
    plat::HostChildLauncher coopTransports;
    const std::unique_ptr<plat::Clipboard> clipboard = plat::makeSdlClipboard();
    const plat::HostIdentity identity;
    coop::CoopRuntimePlatform coopPlatform;
    coopPlatform.transport = {&coopChannels, &coopTransports, ticks.get(), coop::defaultCoopTransportProgram()};
    coopPlatform.programFile = plat::executablePath();
    coopPlatform.clipboard = clipboard.get();
    coopPlatform.privacy = plat::PrivacyFilter(identity.profileFolder().value_or(""), identity.userName().value_or(""));
    coop::KelvarinCoopRuntime coopRuntime(scene, std::move(coopPlatform));
    app::CoopRuntimePlugin coopPlugin(coopRuntime);

    app::ProgramPlatform platform{
        .arguments = std::vector<std::string>(argv, argv + argc),
        .programPath = plat::executablePath(),
        .currentFolder = currentFolder(),
        .sessionLog = plat::processSessionLog(),
        .window = *window,
        .displays = *displays,
        .pads = *pads,
        .counter = counter,
        .ticks = *ticks,
        .wallClock = wallClock,
        .desktop = &desktop,
        .errorBox = [](std::string_view text) { plat::showErrorBox(app::kErrorBoxCaption, text); },
        .standardError =
            [](std::string_view line) {
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
                std::fflush(stderr);
            },
        .simulateCrash = writeThroughNullPointer,
        .simulateAbort = [] { std::abort(); },
    };
    app::ProgramParts parts;
    parts.coop = &coopPlugin;
    parts.makeAudioEngine = [] { return std::make_unique<KelvarinAudio>(plat::makeSdlAudioDevice()); };
    parts.makeGpuRenderer = [&window] {
        return std::make_unique<app::DeviceGpuRenderer>(
            [&window](std::string& why) { return windowGlDevice(*window, why); },
            app::GpuRendererLog{.line = plat::logSessionLine, .error = plat::logSessionError},
            gpu::softwareGlAllowed());
    };
    const coop::ReplayServices replayServices = coop::hostReplayServices();
    app::ProgramReplays replays(scene, replayServices);
    parts.replays = &replays;
    // A co-op session records its run at its own points, on both machines.
    coopRuntime.recordReplayStep = [&replays] { replays.recordStep(); };
    coopRuntime.finishReplayRecording = [&replays, &scene] { replays.finishRecording(scene); };

    // One composer draws the window's frames and the photos.
    const std::shared_ptr<FrameComposer> composer = app::makeGameComposer();
    parts.makeFramePainter = [composer](Scene& game, app::GpuRenderer* gpu) {
        return std::make_unique<app::ComposerPainter>(game, composer, gpu != nullptr ? gpu->frameRenderer() : nullptr);
    };
    parts.drawSoftwareFrame = [composer](Scene& game, Canvas& canvas) { composer->drawFrame(game, canvas); };

    // The self-checks draw with the same composer, start the same transport program, and make
    // hidden windows of their own on the same window system and monitors.
    app::SelfCheckCommands selfChecks(checks::CheckServices{
        .composer = composer,
        .replays = replayServices,
        .coopTransport = {&coopChannels, &coopTransports, ticks.get(), coop::defaultCoopTransportProgram()},
        .makeWindow = [] { return std::unique_ptr<plat::Window>(plat::makeSdlWindow()); },
        .displays = displays.get(),
        .windowProcedure = app::makeCheckWindowProcedure,
    });
    parts.selfChecks = &selfChecks;

    app::ModeProgress progress(scene);
    parts.progress = &progress;

    app::Program program(scene, std::move(platform), std::move(parts));
    return program.run();
}
