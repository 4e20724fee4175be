#include "app/shell/menu_command_host.h"

#include <string>

#include "modes/game_mode_commands.h"

namespace morvath::app {

ProgramMenuHost::ProgramMenuHost(CoopPlugin& coop, ReplayPlugin& replays, plat::ChildLauncher* desktop,
                                 std::function<void(std::string_view)> sessionError)
    : coop_(coop), replays_(replays), desktop_(desktop), sessionError_(std::move(sessionError)) {}

MenuCommandModes& ProgramMenuHost::gameModes() { return gameModeCommands(); }

bool ProgramMenuHost::openFolder(const std::filesystem::path& folder) {
    if (desktop_ == nullptr) return false;
    // The file manager stays open after the game ends.
    plat::ChildOptions options;
    options.outlivesOwner = true;
    const std::string argument = folder.string();
    return desktop_->start(kOpenFolderProgram, std::span(&argument, 1), options) != nullptr;
}

void ProgramMenuHost::applyRendererSettings(Menu& menu) {
    if (gpu_ == nullptr) return;
    gpu_->setVsync(menu.vsync);
    menu.msaaChoices = gpu_->msaaChoices();
    menu.msaa = gpu_->chooseMsaa(menu.msaa);
    gpu_->setTextureFiltering(menu.textureFiltering);
}

void ProgramMenuHost::logSessionError(std::string_view text) {
    if (sessionError_) sessionError_(text);
}

}  // namespace morvath::app
