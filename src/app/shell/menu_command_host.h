#pragma once
// What the menu commands ask of the program, answered by its own objects: the main window, the
// game modes, co-op and replays through their plugins, the GPU renderer's settings, the desktop's
// file manager and the session log.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/program_plugins.h"
#include "app/window/gpu_renderer.h"
#include "app/window/main_window.h"
#include "frontend/commands/menu_command_host.h"
#include "platform/system/child_process.h"
#include "platform/system/folder_opener.h"

namespace morvath::app {

// The anti-aliasing the renderer can offer and the one it uses, then texture filtering (last, so
// it applies to whatever the sample count change made): at start-up and when the settings change.
void applyMsaaAndFiltering(GpuRenderer& gpu, Menu& menu);

class ProgramMenuHost final : public MenuCommandHost, private MenuCommandWindow {
public:
    // The program that opens folders on the desktop.
    static constexpr const char* kOpenFolderProgram = "/usr/bin/xdg-open";

    ProgramMenuHost(CoopPlugin& coop, ReplayPlugin& replays, plat::ChildLauncher* desktop,
                    std::function<void(std::string_view)> sessionError);

    // Set once each exists; the renderer is null while the software renderer draws.
    void attach(MainWindow* window) { window_ = window; }
    void setGpuRenderer(GpuRenderer* renderer) { gpu_ = renderer; }

    MenuCommandWindow* window() override { return window_ ? this : nullptr; }
    MenuCommandModes& gameModes() override;
    bool coopLobbyAction(MenuCommand command) override { return coop_.lobbyAction(command); }
    bool coopSessionActive() const override { return coop_.sessionActive(); }
    void startReplayPlayback(const std::filesystem::path& replay) override { replays_.startPlayback(replay); }
    bool openFolder(const std::filesystem::path& folder) override;
    void applyRendererSettings(Menu& menu) override;
    void logSessionError(std::string_view text) override;

private:
    // --- MenuCommandWindow ---
    void clearKeys() override { window_->keys().clear(); }
    void setMouseCapture(bool capture) override { window_->setMouseCapture(capture); }
    // The main loop repaints every frame the cap allows; nothing more is needed.
    void invalidate() override {}
    void applyDisplayMode() override { window_->applyDisplayMode(); }
    void close() override { window_->destroy(); }

    CoopPlugin& coop_;
    ReplayPlugin& replays_;
    std::optional<plat::DesktopFolderOpener> folders_;  // none without a desktop
    std::function<void(std::string_view)> sessionError_;
    MainWindow* window_ = nullptr;
    GpuRenderer* gpu_ = nullptr;
};

}  // namespace morvath::app
