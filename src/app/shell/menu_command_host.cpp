/*
 * Answers menu commands from whatever parts of the program exist so far. The renderer, the folder
 * opener and the error handler may each be absent, and the calls that need them then do nothing or
 * return false.
 */
#include "app/shell/menu_command_host.h"

#include <string>

#include "modes/game_mode_commands.h"

namespace morvath::app {

// The sample count chosen is written back, so the menu holds what the renderer settled on, not
// what was asked.
void applyMsaaAndFiltering(GpuRenderer& gpu, Menu& menu) {
    menu.msaaChoices = gpu.msaaChoices();
    menu.msaa = gpu.chooseMsaa(menu.msaa);
    gpu.setTextureFiltering(menu.textureFiltering);
}

ProgramMenuHost::ProgramMenuHost(CoopPlugin& coop, ReplayPlugin& replays, plat::ChildLauncher* desktop,
                                 std::function<void(std::string_view)> sessionError)
    : coop_(coop), replays_(replays), sessionError_(std::move(sessionError)) {
    if (desktop != nullptr) folders_.emplace(*desktop, kOpenFolderProgram);
}

MenuCommandModes& ProgramMenuHost::gameModes() { return gameModeCommands(); }

bool ProgramMenuHost::openFolder(const std::filesystem::path& folder) { return folders_ && folders_->openFolder(folder); }

void ProgramMenuHost::applyRendererSettings(Menu& menu) {
    if (gpu_ == nullptr) return;
    gpu_->setVsync(menu.vsync);
    applyMsaaAndFiltering(*gpu_, menu);
}

// Calling an empty std::function would throw, hence the test.
void ProgramMenuHost::logSessionError(std::string_view text) {
    if (sessionError_) sessionError_(text);
}

}  // namespace morvath::app
