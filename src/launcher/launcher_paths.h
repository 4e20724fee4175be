#pragma once
// Where the launcher finds the game, the importer and their files. The launcher lies beside a
// `game` folder holding the game program and its data:
//
//   <launcher folder>/launcher
//   <launcher folder>/README.md
//   <launcher folder>/game/decompilation/cpp/build/kelvarin     the game program
//   <launcher folder>/game/tools/package/package_import.py      the importer
//   <launcher folder>/game/GameData/...                         what the importer writes
//   <launcher folder>/game/logs/<run>/                          one folder per game run

#include <filesystem>

namespace morvath::launcher {

struct LauncherPaths {
    std::filesystem::path launcherDirectory;
    std::filesystem::path gameDirectory;
    // The interpreter that runs the importer: the system's Python 3.
    std::filesystem::path interpreter = "/usr/bin/python3";
    // What opens the README and the log folders; empty: xdg-open from the search path.
    std::filesystem::path desktopOpener;

    // The layout beside a launcher in `launcherDirectory`.
    static LauncherPaths beside(const std::filesystem::path& launcherDirectory);

    std::filesystem::path gameProgram() const { return gameDirectory / "decompilation/cpp/build/kelvarin"; }
    std::filesystem::path importScript() const { return gameDirectory / "tools/package/package_import.py"; }
    std::filesystem::path importLog() const { return gameDirectory / "import.log"; }
    std::filesystem::path importProgress() const { return gameDirectory / "import_progress.txt"; }
    std::filesystem::path importError() const { return gameDirectory / "import_error.txt"; }
    std::filesystem::path readyMarker() const { return gameDirectory / "GameData/package-ready.txt"; }
    std::filesystem::path discExecutable() const { return gameDirectory / "GameData/PS1/CD/QRZT_408.15"; }
    std::filesystem::path introMovie() const { return gameDirectory / "GameData/PS1/Movies/INTRO.fmv"; }
    std::filesystem::path importReport() const { return gameDirectory / "GameData/import-report.txt"; }
    std::filesystem::path config() const { return gameDirectory / "launcher.cfg"; }
    std::filesystem::path logs() const { return gameDirectory / "logs"; }
    std::filesystem::path readme() const { return launcherDirectory / "README.md"; }
};

}  // namespace morvath::launcher
