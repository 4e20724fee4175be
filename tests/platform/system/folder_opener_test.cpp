// Opening a folder with the desktop: the opener gets the folder's absolute path as its one
// argument, whatever the folder is called, and nothing is started for what is not a folder.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixtures/shell_scripts.h"
#include "fixtures/temp_root.h"
#include "platform/system/fake_child_process.h"
#include "platform/system/folder_opener.h"

namespace morvath::plat {
namespace {

// Uses the fake launcher, which only records the start, so the exact program and argument list can
// be compared without a desktop.
TEST(FolderOpener, HandsTheAbsoluteFolderOverAsOneArgument) {
    fixtures::TempRoot root;
    FakeChildLauncher launcher;
    DesktopFolderOpener opener(launcher, "/opt/opener");
    struct Case {
        const char* name;
        std::string folder;  // under the root
    } cases[] = {
        {"a plain name", "screenshots/run"},
        {"blanks and quotes", "screenshots/2026-01-02 10-00 'Colony' \"Hive\""},
        {"shell syntax", "screenshots/$(touch pwned); rm -rf ~ `id` & | > x"},
        {"a leading dash", "screenshots/--help"},
        {"a URL look-alike", "screenshots/http:"},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(root.path() / c.folder);
        // Must be an ASSERT: latest() below would otherwise describe the previous row's start, or
        // none at all in the first row.
        ASSERT_TRUE(opener.openFolder(root.path() / c.folder)) << c.name;
        const FakeChildLauncher::Record& started = launcher.latest();
        EXPECT_EQ(started.program, "/opt/opener") << c.name;
        // Comparing the whole vector also proves that there is no second argument. Since the path
        // is absolute, a folder called --help reaches the opener as /.../--help and cannot be read
        // as an option.
        EXPECT_EQ(started.arguments, (std::vector<std::string>{(root.path() / c.folder).string()})) << c.name;
        EXPECT_TRUE(started.options.outlivesOwner) << c.name << ": the file manager stays when the game ends";
    }
}

TEST(FolderOpener, ARelativeFolderBecomesAbsoluteAndWhatIsNoFolderStartsNothing) {
    fixtures::TempRoot root;
    FakeChildLauncher launcher;
    DesktopFolderOpener opener(launcher, "/opt/opener");
    std::filesystem::create_directories(root.path() / "shots");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is changed for one call only and
    // restored before the ASSERT, which would leave the test early and strand later tests in the
    // temporary folder.
    std::filesystem::current_path(root.path());
    const bool opened = opener.openFolder("shots/../shots");
    std::filesystem::current_path(before);
    ASSERT_TRUE(opened);
    // shots/../shots arrives as <root>/shots: the path is made absolute and its dot-dot part is
    // folded away.
    EXPECT_EQ(launcher.latest().arguments.at(0), (root.path() / "shots").string());

    root.writeText("file.txt", "not a folder");
    for (const std::filesystem::path& refused : {std::filesystem::path(), root.path() / "missing", root.path() / "file.txt"})
        EXPECT_FALSE(opener.openFolder(refused)) << refused;
    // Still the one start from above, so the three refused paths never got as far as the launcher.
    EXPECT_EQ(launcher.started().size(), 1u);

    launcher.refuseStarts = true;
    EXPECT_FALSE(opener.openFolder(root.path() / "shots")) << "an opener that cannot start";
}

TEST(FolderOpener, OpensAFileAsItOpensAFolderAndTellsWhichOpenersFailed) {
    fixtures::TempRoot root;
    FakeChildLauncher launcher;
    DesktopFolderOpener opener(launcher, "/opt/opener");
    // The name holds a leading dash, a blank and quotes, so files get the same exact-argument
    // check as folders.
    const std::filesystem::path readme = root.writeText("-README 'a'.md", "# Morvath");
    ASSERT_TRUE(opener.openFile(readme));
    EXPECT_EQ(launcher.latest().program, "/opt/opener");
    EXPECT_EQ(launcher.latest().arguments, (std::vector<std::string>{readme.string()}));
    EXPECT_FALSE(opener.openFile(root.path())) << "a folder is no file";
    EXPECT_FALSE(opener.openFile(root.path() / "missing.md"));
    EXPECT_EQ(launcher.started().size(), 1u);

    // The desktop had no program for it: the opener ends with a failure, which is told once.
    EXPECT_TRUE(opener.takeFailures().empty()) << "still running";
    // Sets the end of the readme's opener by hand. This has to happen before the next open, after
    // which latest() refers to another record.
    launcher.latest().exited = true;
    launcher.latest().exitCode = 3;
    // Opening something also reaps ended openers, so the failure has to be kept across this call
    // until takeFailures asks for it.
    ASSERT_TRUE(opener.openFolder(root.path()));
    launcher.latest().exited = true;
    launcher.latest().exitCode = 0;
    // Only the opener that ended with 3 is listed, by the path it was given; the one that ended
    // with 0 counts as a success.
    EXPECT_EQ(opener.takeFailures(), (std::vector<std::filesystem::path>{readme}));
    EXPECT_TRUE(opener.takeFailures().empty());
    // The second opener was marked as ended after the last open, so it is dropped from the count
    // without another open being needed.
    EXPECT_EQ(opener.running(), 0u);
}

TEST(FolderOpener, FindsTheOpenerOnlyInAbsoluteFoldersOfTheSearchPath) {
    fixtures::TempRoot root;
    fixtures::writeShellScript(root, "first/xdg-open", "exit 0\n");
    fixtures::writeShellScript(root, "second/xdg-open", "exit 0\n");
    root.writeText("plain/xdg-open", "not executable");
    const std::string first = (root.path() / "first").string();
    const std::string second = (root.path() / "second").string();
    const std::string plain = (root.path() / "plain").string();
    // The plain folder comes first but its file is not executable, so it is passed over. Then the
    // order of the list decides: second is found before first.
    EXPECT_EQ(findProgramOnPath("xdg-open", plain + ":" + second + ":" + first), root.path() / "second/xdg-open");
    // A missing folder and an empty entry are skipped without ending the search. By Unix custom an
    // empty entry means the working folder.
    EXPECT_EQ(findProgramOnPath("xdg-open", "/nowhere::" + first), root.path() / "first/xdg-open");
    EXPECT_EQ(findProgramOnPath("xdg-open", ""), std::filesystem::path());

    // A relative entry (here the working folder) is never searched.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    // Seen from here, the relative entry "first" does hold an executable xdg-open, so an empty
    // result shows that it was skipped. The absolute entry holds only the file that is not
    // executable.
    const std::filesystem::path found = findProgramOnPath("xdg-open", "first:.:" + plain);
    std::filesystem::current_path(before);
    EXPECT_EQ(found, std::filesystem::path());
}

// The real launcher: a stand-in opener records what it was given, byte for byte.
TEST(FolderOpener, TheRealOpenerReceivesTheFolderUnchanged) {
    fixtures::TempRoot root;
    const std::filesystem::path record = root.path() / "arguments.txt";
    // The script prints one line per argument into a .tmp file and renames it when done, so the
    // polling below sees either nothing or the complete record.
    const std::filesystem::path opener = fixtures::writeShellScript(
        root, "bin/opener", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() +
                   ".tmp' && mv '" + record.string() + ".tmp' '" + record.string() + "'\n");
    // If a shell ever expanded this name, the touch would leave a file called pwned, which is
    // looked for below in both the root and the working folder.
    const std::filesystem::path folder = root.path() / "shots/$(touch pwned); a b";
    std::filesystem::create_directories(folder);
    HostChildLauncher launcher;
    DesktopFolderOpener desktop(launcher, opener);
    ASSERT_TRUE(desktop.openFolder(folder));
    for (int i = 0; i < 4000 && fixtures::readTextFile(record).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A single line means a single argument; splitting at the blanks would have given several.
    EXPECT_EQ(fixtures::readTextFile(record), folder.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(root.path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
    // The record appears before the opener has exited, so its end needs a wait of its own. The
    // empty path is refused and starts nothing.
    for (int i = 0; i < 4000 && desktop.running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        desktop.openFolder({});  // reaps the ended opener
    }
    EXPECT_EQ(desktop.running(), 0u) << "an ended opener is reaped";
}

}  // namespace
}  // namespace morvath::plat
