/*
 * Derives both base folders from the launcher's own folder; the interpreter and opener keep their
 * defaults.
 */
#include "launcher/launcher_paths.h"

namespace morvath::launcher {

LauncherPaths LauncherPaths::beside(const std::filesystem::path& launcherDirectory) {
    LauncherPaths paths;
    paths.launcherDirectory = launcherDirectory;
    paths.gameDirectory = launcherDirectory / "game";
    return paths;
}

}  // namespace morvath::launcher
