#pragma once
// What a self-check command is given when the program dispatches it: the Scene with the first
// level loaded (no window, no audio output, no session log; settings at their defaults), the
// command line's words and values, and the program's parts that live above this library.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "checks/harness/check_window.h"
#include "coop/network/coop_session.h"
#include "coop/replays/replay_services.h"
#include "frame/frame_composer.h"
#include "scene/scene.h"

namespace morvath::checks {

// The program's parts a check may use; what is left empty is missing from the build.
struct CheckServices {
    std::shared_ptr<FrameComposer> composer{};  // the game's frame composer, HUD included
    coop::ReplayServices replays{};
    coop::CoopTransportSetup coopTransport{};  // the co-op transport program and what it runs on
    // The window system: a new window (not yet created) and the desktop's monitors.
    std::function<std::unique_ptr<plat::Window>()> makeWindow{};
    plat::Displays* displays = nullptr;
    // The game's main-window procedure over a window and display list of a check's own.
    WindowProcedureMaker windowProcedure{};
};

struct CheckRun {
    Scene& scene;
    CheckServices& services;
    std::string_view option{};               // the option that selected the command
    std::span<const std::string> arguments{};  // the command line after the program's path
    std::int32_t rendererChoice = 99;        // --renderer's back end; 99 when not given
    bool compactUi = false;                  // --compact-ui
    bool noViewCulling = false;              // --no-view-culling
    bool verifyViewCulling = false;          // --verify-view-culling
    bool noFastOpaque = false;               // --no-fast-opaque
    std::filesystem::path replayToCheck{};   // --check-replay's file, absolute

    // The back end the GPU check is given: --renderer's as it is (99 when not given).
    std::int32_t gpuBackEnd() const { return rendererChoice; }
    // The glass check's: --renderer's, or the software renderer (3) when not given.
    std::int32_t glassBackEnd() const { return rendererChoice == 99 ? 3 : rendererChoice; }

    // <root>/decompilation/reports, where every report of a check goes.
    std::filesystem::path reports() const { return scene.root / "decompilation" / "reports"; }
};

}  // namespace morvath::checks
