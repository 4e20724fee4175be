#pragma once
// The launcher's logic, apart from its window: which controls are enabled, the status text and
// progress, the disc import, the game start, the 200 ms watchers of both child processes and the
// report of a failed run. The state is never stored: it follows from the two child processes and
// the import markers on disk.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "launcher/launcher_paths.h"
#include "launcher/launcher_shell.h"
#include "platform/system/child_process.h"
#include "platform/system/folder_opener.h"

namespace morvath::launcher {

// The period of the watchers' timer.
inline constexpr int kWatchPeriodMilliseconds = 200;
// How long an importer asked to stop may take before it is ended outright.
inline constexpr std::uint32_t kImporterStopMilliseconds = 500;

// True when the game program lies where the launcher starts it; without it the launcher only says
// the game folder is missing and ends with exit code 1.
bool gameProgramPresent(const LauncherPaths& paths);

class Launcher {
public:
    // `children` starts the importer, the game and the desktop's opener (paths.desktopOpener) for
    // the README and the log folders.
    Launcher(LauncherPaths paths, plat::ChildLauncher& children, LauncherShell& shell);

    // The window was created: selects the saved renderer and shows the idle state.
    void start();

    // The buttons and the renderer list. README.md (installed beside the launcher) and the log
    // folder open with the desktop's opener; when it cannot start, or ends without having opened
    // them (seen by the next tick), the player is told where they are.
    void chooseDiscImage();
    void playGame();
    void openReadme();
    void openLogs();
    void selectRenderer(int index);

    // A disc image chosen or dropped on the window: starts its import.
    void importDisc(const std::filesystem::path& image);

    // The 200 ms timer: the import watcher, the game watcher, then the desktop's openers.
    void tick();

    // The window is asked to close: true when it may. While the importer runs the player is asked
    // first; Yes ends the importer with everything it started. A running game keeps running, also
    // after the launcher has ended.
    bool closeRequested();

    bool isDiscImported() const;
    bool hasCinematics() const;
    bool importing() const { return importer_ != nullptr; }
    bool playing() const { return game_ != nullptr; }
    const LauncherControls& controls() const { return controls_; }
    const LauncherPaths& paths() const { return paths_; }

private:
    void refreshControls();
    void showIdleStatus();
    void setStatus(std::string text, int progress);
    void watchImport();
    void watchGame();
    void reportFailedRun();
    void saveLauncherConfig();
    void openFolder(const std::filesystem::path& folder);
    void cannotOpen(const std::filesystem::path& path);
    void publish() { shell_.showControls(controls_); }

    LauncherPaths paths_;
    plat::ChildLauncher& children_;
    LauncherShell& shell_;
    LauncherControls controls_;
    plat::DesktopFolderOpener opener_;
    std::unique_ptr<plat::ChildProcess> importer_;
    std::unique_ptr<plat::ChildProcess> game_;
};

}  // namespace morvath::launcher
