// The launcher program: one window that imports the player's disc and starts the game.
#include <cstdio>
#include <gtk/gtk.h>

#include "launcher/gtk/launcher_window.h"
#include "launcher/launcher.h"
#include "launcher/launcher_texts.h"
#include "platform/system/child_process.h"
#include "platform/system/process.h"

namespace morvath::launcher {

// The program's entry; returns the exit code. It reads no command line of its own (GTK takes
// its usual options, such as --display).
int launcherMain(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "launcher: cannot open the display\n");
        return 1;
    }
    const std::filesystem::path program = plat::executablePath();
    const LauncherPaths paths = LauncherPaths::beside(program.empty() ? program : program.parent_path());
    if (program.empty() || !gameProgramPresent(paths)) {
        GtkLauncherWindow::errorWithoutOwner(text::kCaption, text::kGameMissing);
        return 1;
    }
    plat::HostChildLauncher children;
    GtkLauncherWindow window;
    Launcher launcher(paths, children, window);
    window.open(launcher);
    gtk_main();
    return 0;
}

}  // namespace morvath::launcher

int main(int argc, char** argv) { return morvath::launcher::launcherMain(argc, argv); }
