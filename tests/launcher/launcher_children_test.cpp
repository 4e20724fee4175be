// The launcher with real child processes: the real importer on a BIN/CUE image made in the test,
// then a stand-in game program that crashes, driven by the 200 ms timer as the window drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixtures/disc_images.h"
#include "fixtures/shell_scripts.h"
#include "fixtures/temp_root.h"
#include "launcher/launcher.h"
#include "launcher/launcher_texts.h"
#include "launcher/recording_shell.h"

namespace morvath::launcher {
namespace {

// Ticks as the window's timer does until `done`, for at most 30 seconds.
template <typename Done>
bool tickUntil(Launcher& launcher, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        launcher.tick();
    }
    return true;
}

TEST(LauncherChildren, ImportsADiscImageThenReportsACrashedRun) {
    fixtures::TempRoot root;
    LauncherPaths paths = LauncherPaths::beside(root.path() / "Morvath Launcher");
    fixtures::installImporter(paths.gameDirectory);
    const std::filesystem::path tree = root.path() / "disc";
    root.writeText("disc/SYSTEM.CNF", "BOOT = cdrom:\\QRZT_408.15;1\r\n");
    root.writeText("disc/QRZT_408.15", std::string(70000, 'e'));
    root.writeText("disc/SECT11/L111LEV.MAP", std::string(9000, 'm'));
    const std::filesystem::path images = root.path() / "Disc Images";
    std::filesystem::create_directories(images);
    fixtures::makeIso(tree, images / "Morvath.iso");
    fixtures::wrapAsBinCue(images / "Morvath.iso", images / "Morvath.bin", images / "Morvath.cue");

    // The stand-in game: notes its arguments and working folder, leaves a run folder with a crash
    // report, and dies of a segmentation fault.
    fixtures::writeShellScript(root, paths.gameProgram().lexically_relative(root.path()),
           "echo \"$@\" > args.txt\npwd -P >> args.txt\n"
           "mkdir -p ../../../logs/2024-05-01_10-00-00\n"
           "echo run > ../../../logs/2024-05-01_10-00-00/session.log\n"
           "echo crash > ../../../logs/2024-05-01_10-00-00/crash.txt\n"
           "kill -SEGV $$\n");

    // The desktop's opener: notes what it was given.
    const std::filesystem::path openedFile = root.path() / "opened.txt";
    paths.desktopOpener =
        fixtures::writeShellScript(root, "bin/xdg-open", "printf '%s\n' \"$@\" > '" + openedFile.string() + "'\n");

    plat::HostChildLauncher children;
    RecordingShell shell;
    Launcher launcher(paths, children, shell);
    launcher.start();
    launcher.selectRenderer(1);
    launcher.importDisc(images / "Morvath.cue");
    ASSERT_TRUE(launcher.importing()) << fixtures::readTextFile(paths.importLog());
    ASSERT_TRUE(tickUntil(launcher, [&] { return !launcher.importing(); }));

    EXPECT_TRUE(launcher.isDiscImported()) << fixtures::readTextFile(paths.importLog());
    EXPECT_EQ(shell.shown.statusText,
              std::string(text::kImportedWithoutCinematics) + "\r\n" + std::string(text::kImportReportNote));
    EXPECT_TRUE(shell.shown.playEnabled);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, text::kImportedSkippedCinematics);
    EXPECT_TRUE(fixtures::fileTree(paths.gameDirectory / "GameData/PS1/CD") == fixtures::fileTree(tree));

    shell.answers = {true};
    launcher.playGame();
    ASSERT_TRUE(launcher.playing());
    ASSERT_TRUE(tickUntil(launcher, [&] { return !launcher.playing(); }));
    const std::filesystem::path build = std::filesystem::canonical(paths.gameProgram().parent_path());
    EXPECT_EQ(fixtures::readTextFile(build / "args.txt"), "--renderer software\n" + build.string() + "\n");
    ASSERT_EQ(shell.boxes.size(), 2u);
    EXPECT_TRUE(shell.boxes[1].text.starts_with("The game crashed.")) << "killed by a signal counts as a failed run";
    ASSERT_TRUE(tickUntil(launcher, [&] { return !fixtures::readTextFile(openedFile).empty(); }));
    EXPECT_EQ(fixtures::readTextFile(openedFile), (paths.logs() / "2024-05-01_10-00-00").string() + "\n");
}

TEST(LauncherChildren, ClosingDuringAnImportEndsTheImporterAndWhatItStarted) {
    fixtures::TempRoot root;
    LauncherPaths paths = LauncherPaths::beside(root.path());
    // An importer that starts a converter of its own and waits for it, as one running FFmpeg does.
    const std::filesystem::path helperPid = root.path() / "converter.pid";
    paths.interpreter = fixtures::writeShellScript(root, "slow-python",
                               "sleep 60 &\necho $! > \"" + helperPid.string() + ".tmp\"\nmv \"" + helperPid.string() +
                                   ".tmp\" \"" + helperPid.string() + "\"\nwait\n");
    std::filesystem::create_directories(paths.gameDirectory);

    plat::HostChildLauncher children;
    RecordingShell shell;
    Launcher launcher(paths, children, shell);
    launcher.start();
    launcher.importDisc(root.path() / "Morvath.cue");
    ASSERT_TRUE(launcher.importing());
    ASSERT_TRUE(tickUntil(launcher, [&] { return std::filesystem::exists(helperPid); }));
    const std::string converter = fixtures::readTextFile(helperPid);

    shell.answers = {true};
    EXPECT_TRUE(launcher.closeRequested());
    EXPECT_FALSE(launcher.importing());
    EXPECT_TRUE(fixtures::processEnds(std::stol(converter))) << "the importer's converter keeps no writing into GameData";
}

}  // namespace
}  // namespace morvath::launcher
