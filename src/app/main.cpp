// kelvarin, the game program: builds the platform's objects and the Scene, hands them to the
// program and returns its exit code.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/startup/program.h"
#include "audio/kelvarin_audio.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/diagnostics/session_log.h"
#include "platform/input/sdl_pad_source.h"
#include "platform/system/child_process.h"
#include "platform/system/clock.h"
#include "platform/system/local_time.h"
#include "platform/system/process.h"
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

}  // namespace

int main(int argc, char** argv) {
    using namespace morvath;

    const auto ticks = std::make_shared<plat::SteadyMillisecondClock>();
    const plat::SteadySecondsClock counter;
    const plat::HostWallClock wallClock;
    plat::HostChildLauncher desktop;
    // The software picture is shown on the window's own surface until the GPU renderer takes it.
    const std::unique_ptr<plat::SdlWindow> window = plat::makeSdlWindow();
    const std::unique_ptr<plat::Displays> displays = plat::makeSdlDisplays();
    const std::unique_ptr<plat::PadSource> pads = plat::makeSdlPadSource();

    ScenePlatform scenePlatform;
    scenePlatform.clock = ticks;
    Scene scene(std::move(scenePlatform));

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
        .simulateCrash = writeThroughNullPointer,
        .simulateAbort = [] { std::abort(); },
    };
    app::ProgramParts parts;
    parts.makeAudioEngine = [] { return std::make_unique<KelvarinAudio>(plat::makeSdlAudioDevice()); };

    app::Program program(scene, std::move(platform), std::move(parts));
    return program.run();
}
