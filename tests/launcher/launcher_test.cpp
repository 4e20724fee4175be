// The launcher's states, the disc import, the game start and the failed-run report, with a
// scripted importer and game: the test decides when each child ends and what it left on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "fixtures/disc_images.h"
#include "fixtures/temp_root.h"
#include "launcher/launcher.h"
#include "launcher/launcher_texts.h"
#include "launcher/recording_shell.h"
#include "platform/system/fake_child_process.h"

namespace morvath::launcher {
namespace {

// How a child ended: its exit code, or nothing when a signal killed it.
using ChildEnd = std::optional<int>;
constexpr ChildEnd killedBySignal = std::nullopt;

// Joins a launcher to a temporary folder, a fake child launcher and a shell that records what it
// is told to show. A test puts files in place, calls an action on the launcher, marks the child as
// ended and calls tick(), which is where the launcher notices the end and updates the shell.
class LauncherTest : public ::testing::Test {
protected:
    LauncherTest() : paths(LauncherPaths::beside(root.path())) {}

    // Builds and starts the launcher on first use and returns the same one afterwards. start()
    // shows the state found on disk, so files meant to be there at start-up must be written before
    // the first call.
    Launcher& launcher() {
        if (!launcher_) {
            launcher_.emplace(paths, children, shell);
            launcher_->start();
        }
        return *launcher_;
    }
    // Paths are relative to the game folder, as in exists(). The default text is a single letter
    // because for the markers only the file's presence matters.
    void write(const std::string& relative, const std::string& text = "x") { root.writeText("game/" + relative, text); }
    // The first two files together make the disc count as imported. The cinematics file is
    // optional: without it the game can still be played, but the status text differs.
    void markImported(bool cinematics = false) {
        write("GameData/package-ready.txt");
        write("GameData/PS1/CD/QRZT_408.15");
        if (cinematics) write("GameData/PS1/Movies/INTRO.fmv");
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(paths.gameDirectory / relative); }
    plat::FakeChildLauncher::Record& lastChild() { return children.latest(); }
    // What the desktop's opener (xdg-open) was started on, in order.
    std::vector<std::filesystem::path> opened() const {
        // This local list hides the fixture's member of the same name inside the function.
        std::vector<std::filesystem::path> paths;
        // The importer and the game are recorded in the same list, so children are told apart by
        // program name.
        for (const auto& child : children.started()) {
            if (child->program.filename() != "xdg-open") continue;
            EXPECT_EQ(child->arguments.size(), 1u) << "the path alone";
            EXPECT_TRUE(child->options.outlivesOwner);
            paths.emplace_back(child->arguments.at(0));
        }
        return paths;
    }
    // Only changes the record. The launcher does not react until its next tick(), so a test can
    // still write the files the child is supposed to have left.
    void end(plat::FakeChildLauncher::Record& child, ChildEnd code) {
        child.exited = true;
        child.exitCode = code;
    }

    // Starts an import whose importer, once it ends, leaves what `effects` writes.
    void importAndEnd(ChildEnd code, const std::function<void()>& effects) {
        launcher().importDisc("/media/disc/Morvath.cue");
        ASSERT_TRUE(launcher().importing());
        // The effects must run after importDisc(), which deletes the ready marker and the old
        // error and progress files; anything of that kind written earlier would be gone. They must
        // also run before the tick that sees the end, because that tick judges the import by these
        // files.
        effects();
        end(lastChild(), code);
        launcher().tick();
        ASSERT_FALSE(launcher().importing());
    }
    // Needs an imported disc, because playGame() starts nothing without one. A failed ASSERT here
    // leaves this helper only, and the calling test goes on.
    void playAndEnd(ChildEnd code) {
        launcher().playGame();
        ASSERT_TRUE(launcher().playing());
        end(lastChild(), code);
        launcher().tick();
        ASSERT_FALSE(launcher().playing());
    }

    // Members are built in the order of declaration, so root must stay above paths, whose
    // initialiser reads it. The launcher comes last and is therefore destroyed first, while the
    // child launcher and shell it works with still exist.
    fixtures::TempRoot root;
    LauncherPaths paths;
    plat::FakeChildLauncher children;
    RecordingShell shell;

private:
    std::optional<Launcher> launcher_;
};

// ---- start-up and the idle states ----

TEST_F(LauncherTest, TheStateFollowsTheImportMarkersOnDisk) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* caption;
        bool play;
        std::string_view status;
        int progress;
    } cases[] = {
        {"nothing imported", {}, "SELECT DISC (.CUE)", false, text::kNotImported, 0},
        {"the ready marker alone", {"GameData/package-ready.txt"}, "SELECT DISC (.CUE)", false, text::kNotImported, 0},
        {"the executable alone", {"GameData/PS1/CD/QRZT_408.15"}, "SELECT DISC (.CUE)", false, text::kNotImported, 0},
        {"both markers", {"GameData/package-ready.txt", "GameData/PS1/CD/QRZT_408.15"}, "RE-IMPORT DISC", true,
         text::kImportedWithoutCinematics, 100},
        {"both markers and the cinematics",
         {"GameData/package-ready.txt", "GameData/PS1/CD/QRZT_408.15", "GameData/PS1/Movies/INTRO.fmv"},
         "RE-IMPORT DISC", true, text::kImportedReady, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one temporary root, so the markers of the case before have to go first.
        std::filesystem::remove_all(paths.gameDirectory);
        for (const char* file : c.files) write(file);
        // A fresh shell and launcher for each case ensure that the values checked come from this
        // start() and not from an earlier one.
        RecordingShell fresh;
        Launcher launcher(paths, children, fresh);
        launcher.start();
        EXPECT_EQ(fresh.shown.discCaption, c.caption);
        EXPECT_TRUE(fresh.shown.discEnabled);
        EXPECT_TRUE(fresh.shown.rendererEnabled);
        EXPECT_EQ(fresh.shown.playEnabled, c.play);
        EXPECT_EQ(fresh.shown.statusText, c.status);
        EXPECT_EQ(fresh.shown.progress, c.progress);
        EXPECT_TRUE(fresh.boxes.empty());
    }
    // Starting the launcher five times over has run no program; children come from the user's
    // actions alone.
    EXPECT_TRUE(children.started().empty());
}

TEST_F(LauncherTest, TheGameProgramMustLieInTheGameFolder) {
    EXPECT_FALSE(gameProgramPresent(paths));
    // The file holds just one letter, so the check does not look at what the program contains.
    write("decompilation/cpp/build/kelvarin");
    EXPECT_TRUE(gameProgramPresent(paths));
    EXPECT_EQ(paths.gameProgram(), root.path() / "game/decompilation/cpp/build/kelvarin");
}

// ---- the renderer and launcher.cfg ----

TEST_F(LauncherTest, TheSavedRendererIsSelectedAndPassedToTheGame) {
    // Only 0 and 1 name a renderer. Other numbers fall back to 0 instead of being clamped, so 3
    // gives opengl and not software; a leading space is accepted, as in " 1".
    struct Case {
        const char* config;  // nullptr: no file
        int selected;
        const char* name;
    } cases[] = {
        {"0\n", 0, "opengl"}, {" 1", 1, "software"}, {"2\n", 0, "opengl"},  {"3\n", 0, "opengl"},
        {"-1\n", 0, "opengl"}, {"x\n", 0, "opengl"}, {nullptr, 0, "opengl"},
    };
    markImported();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "(missing)");
        // The case before left a file behind, since playGame() writes the choice. Without this
        // removal the missing-file case would read that one.
        std::filesystem::remove(paths.config());
        if (c.config) write("launcher.cfg", c.config);
        RecordingShell fresh;
        Launcher launcher(paths, children, fresh);
        launcher.start();
        EXPECT_EQ(fresh.shown.renderer, c.selected);
        launcher.playGame();
        ASSERT_TRUE(launcher.playing());
        const plat::FakeChildLauncher::Record& game = children.latest();
        EXPECT_EQ(game.program, paths.gameProgram());
        EXPECT_EQ(game.arguments, (std::vector<std::string>{"--renderer", c.name}));
        EXPECT_TRUE(game.options.logFile.empty());
        EXPECT_TRUE(game.options.inProgramFolder);
        EXPECT_TRUE(game.options.outlivesOwner) << "closing the launcher leaves the game running";
        // The normalised index is written, not the text that was read: a file holding "3" or "x"
        // holds "0" after the start, and a missing file is created.
        EXPECT_EQ(fixtures::readTextFile(paths.config()), std::to_string(c.selected) + "\n")
            << "the choice is written at each start";
        end(children.latest(), 0);
        launcher.tick();
    }
}

TEST_F(LauncherTest, ChangingTheRendererWritesTheFileAtOnce) {
    struct Case {
        int index;
        // An index outside the two renderers is stored as 0, so both -1 and 2 give "0" and a line
        // feed.
        const char* written;
    } cases[] = {{1, "1\n"}, {0, "0\n"}, {-1, "0\n"}, {2, "0\n"}};
    // The configuration file lies in the game folder, which a new temporary root does not have
    // yet.
    std::filesystem::create_directories(paths.gameDirectory);
    for (const Case& c : cases) {
        launcher().selectRenderer(c.index);
        EXPECT_EQ(fixtures::readTextFile(paths.config()), c.written) << c.index;
    }
    // The file has to go first, because a directory cannot be created under a name that a file
    // holds. With a directory in its place, opening the path for writing fails.
    std::filesystem::remove(paths.config());
    std::filesystem::create_directories(paths.config());  // unwritable: the choice is simply not kept
    launcher().selectRenderer(1);
    EXPECT_TRUE(shell.boxes.empty());
}

// ---- the disc import ----

TEST_F(LauncherTest, OnlyCueAndBinImagesAreImported) {
    // The extension is compared without regard to case and only the last one counts, so
    // Morvath.cue.txt is refused. The name .cue is refused too: std::filesystem takes a leading
    // dot as part of the name and reports an empty extension.
    struct Case {
        const char* image;
        bool accepted;
    } cases[] = {
        {"/d/Morvath.cue", true},  {"/d/Morvath.CUE", true},   {"/d/Morvath.Bin", true}, {"/d/Morvath.bin", true},
        {"/d/Morvath.iso", false}, {"/d/Morvath", false},       {"/d/Morvath.cue.txt", false},
        {"/d/.cue", false},
    };
    markImported();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        // The record of children grows over the whole loop, so each case compares with the count
        // just before it.
        const std::size_t before = children.started().size();
        shell.boxes.clear();
        launcher().importDisc(c.image);
        EXPECT_EQ(children.started().size(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            EXPECT_TRUE(shell.boxes.empty());
            // The importer has to end here, or the launcher would still be importing and ignore
            // the next image. Exit code 1 makes it a failed import, and the box that brings is
            // cleared below.
            end(lastChild(), 1);
            launcher().tick();
            // The accepted import dropped the ready marker. It is put back so that a later refused
            // image has something to leave untouched.
            markImported();
            shell.boxes.clear();
        } else {
            ASSERT_EQ(shell.boxes.size(), 1u);
            EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Warning);
            EXPECT_EQ(shell.boxes[0].caption, text::kCaption);
            EXPECT_EQ(shell.boxes[0].text, text::kWrongFileType);
            EXPECT_TRUE(exists("GameData/package-ready.txt")) << "a refused image changes nothing";
        }
    }
}

TEST_F(LauncherTest, AnImportStartsTheImporterOnTheAbsoluteImagePathAfterDroppingTheReadyMarker) {
    markImported();
    write("import_error.txt", "the last import's reason");
    write("import_progress.txt", "100\nthe last import's text");
    // The shell returns this as the user's choice in the file dialog. The leading dash is
    // deliberate: passed on as it stands, the name could be taken for an option by the importer's
    // argument parser, while an absolute path begins with the root.
    shell.chosen = "-relative name.cue";
    launcher().chooseDiscImage();

    ASSERT_EQ(children.started().size(), 1u);
    const plat::FakeChildLauncher::Record& importer = *children.started()[0];
    EXPECT_EQ(importer.program, "/usr/bin/python3");
    EXPECT_EQ(importer.arguments,
              (std::vector<std::string>{"-I", (paths.gameDirectory / "tools/package/package_import.py").string(),
                                        "--disc", std::filesystem::absolute("-relative name.cue").string()}));
    EXPECT_TRUE(std::filesystem::path(importer.arguments[3]).is_absolute()) << "never read as an option";
    EXPECT_EQ(importer.options.logFile, paths.gameDirectory / "import.log");
    EXPECT_TRUE(importer.options.ownProcessGroup);
    EXPECT_TRUE(importer.options.inProgramFolder);

    // Only the ready marker is dropped; the executable stays. As both are needed, the disc counts
    // as not imported from here on, even if the importer never finishes.
    EXPECT_FALSE(exists("GameData/package-ready.txt"));
    EXPECT_TRUE(exists("GameData/PS1/CD/QRZT_408.15"));
    // Left in place, the old progress file would show 100 at the next tick, and the old reason
    // could be reported for a new failure.
    EXPECT_FALSE(exists("import_error.txt"));
    EXPECT_FALSE(exists("import_progress.txt"));
    EXPECT_EQ(shell.shown.statusText, text::kCheckingImage);
    EXPECT_EQ(shell.shown.progress, 1);
    EXPECT_FALSE(shell.shown.discEnabled);
    EXPECT_FALSE(shell.shown.rendererEnabled);
    EXPECT_FALSE(shell.shown.playEnabled);
    EXPECT_EQ(shell.shown.discCaption, "SELECT DISC (.CUE)");

    shell.chosen.reset();
    launcher().chooseDiscImage();  // a cancelled dialog
    EXPECT_EQ(children.started().size(), 1u);
}

TEST_F(LauncherTest, TheProgressFileIsShownOnceItsFirstLineIsComplete) {
    launcher().importDisc("/d/Morvath.cue");
    // The steps run in order on one import, and what is shown carries over from one to the next.
    // The first has no line feed, so the text and the 1 set at the start remain; the last, "7",
    // keeps the text and 0 of the step before, so a half-written file never blanks the display.
    struct Step {
        const char* bytes;
        const char* status;
        int progress;
    } steps[] = {
        {"42", "Checking your disc image...", 1},
        {"42\r\nReading the disc's file tree...", "Reading the disc's file tree...", 42},
        {"150\nCopying\nfile 3 of 9", "Copying\nfile 3 of 9", 100},
        {"-5\nstill shown", "still shown", 0},
        {"letters\nshown too", "shown too", 0},
        {"7", "shown too", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bytes);
        write("import_progress.txt", s.bytes);
        launcher().tick();
        EXPECT_TRUE(launcher().importing());
        EXPECT_EQ(shell.shown.statusText, s.status);
        EXPECT_EQ(shell.shown.progress, s.progress);
    }
}

TEST_F(LauncherTest, ASuccessfulImportMakesTheGameReady) {
    struct Case {
        bool cinematics;
        std::string_view status;
        bool infoBox;
    } cases[] = {{false, text::kImportedWithoutCinematics, true}, {true, text::kImportedReady, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cinematics ? "with cinematics" : "without cinematics");
        // The launcher is kept between the two cases, so its files are wiped to let the second
        // import begin without the first one's markers.
        std::filesystem::remove_all(paths.gameDirectory);
        shell.boxes.clear();
        importAndEnd(0, [&] {
            write("import_progress.txt", "100\nYour disc is imported.");
            // This file is what adds the second line to the status: the idle text for the same
            // markers, when no report exists, has no such line.
            write("GameData/import-report.txt", "Imported from disc.cue\n");
            markImported(c.cinematics);
        });
        const std::string status = std::string(c.status) + "\r\n" + std::string(text::kImportReportNote);
        EXPECT_EQ(shell.shown.statusText, status) << "the report is named below the ready text";
        EXPECT_EQ(shell.shown.progress, 100);
        EXPECT_EQ(shell.shown.discCaption, "RE-IMPORT DISC");
        EXPECT_TRUE(shell.shown.discEnabled);
        EXPECT_TRUE(shell.shown.playEnabled);
        ASSERT_EQ(shell.boxes.size(), c.infoBox ? 1u : 0u);
        if (c.infoBox) {
            EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Information);
            EXPECT_EQ(shell.boxes[0].text, text::kImportedSkippedCinematics);
            // The shell keeps a copy of the shown state for each box. It proves that the new state
            // is shown before the box opens, so the window does not still say that it is importing
            // while the box waits.
            EXPECT_EQ(shell.boxShownWith[0].statusText, status) << "the idle text stands behind the box";
        }
        launcher().tick();
        EXPECT_EQ(shell.boxes.size(), c.infoBox ? 1u : 0u) << "the box comes once";
    }
}

TEST_F(LauncherTest, AFailedImportShowsItsReasonAndLeavesTheDiscNotImported) {
    const std::string fallback = std::string(text::kImportDidNotFinish);
    // A success takes exit code 0 and both markers; each case lacks at least one of these. The
    // reason comes from the error file, and a missing or empty file gives the fallback. The
    // reason's own line feed is kept, and a byte that is not UTF-8 becomes EF BF BD, the
    // replacement character.
    struct Case {
        const char* name;
        ChildEnd code;
        bool readyMarker;
        bool executable;
        const char* errorFile;  // nullptr: none written
        std::string reason;
    } cases[] = {
        {"exit 1 with a reason", 1, false, false, "The disc image \"x.bin\" is truncated.\n",
         "The disc image \"x.bin\" is truncated.\n"},
        {"exit 0 without the executable", 0, true, false, "No executable.", "No executable."},
        {"exit 0 without the ready marker", 0, false, true, nullptr, fallback},
        {"exit 1 with an empty error file", 1, false, false, "", fallback},
        {"killed by a signal", killedBySignal, true, true, nullptr, fallback},
        {"an error file that is not UTF-8", 2, false, false, "bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(paths.gameDirectory);
        shell.boxes.clear();
        importAndEnd(c.code, [&] {
            if (c.readyMarker) write("GameData/package-ready.txt");
            if (c.executable) write("GameData/PS1/CD/QRZT_408.15");
            if (c.errorFile) write("import_error.txt", c.errorFile);
        });
        const std::string status = std::string(text::kImportFailedPrefix) + c.reason;
        EXPECT_EQ(shell.shown.statusText, status);
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Error);
        EXPECT_EQ(shell.boxes[0].caption, "Disc import failed");
        EXPECT_EQ(shell.boxes[0].text, status);
        // Applies to the killed importer alone, which left both markers. The import is still
        // reported as failed, but the buttons follow the files on disk, so the game can be
        // started.
        if (c.readyMarker && c.executable) {
            EXPECT_TRUE(shell.shown.playEnabled) << "the markers decide what PLAY offers";
        } else {
            EXPECT_EQ(shell.shown.progress, 0);
            EXPECT_FALSE(shell.shown.playEnabled);
            EXPECT_EQ(shell.shown.discCaption, "SELECT DISC (.CUE)");
        }
        EXPECT_TRUE(shell.shown.discEnabled);
    }
}

TEST_F(LauncherTest, AnImporterThatCannotStartIsReportedAndTheDiscIsNoLongerReady) {
    markImported();
    children.refuseStarts = true;
    launcher().importDisc("/d/Morvath.cue");
    EXPECT_FALSE(launcher().importing());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(shell.boxes[0].text, text::kImporterCannotStart);
    // The marker is dropped before the start is tried and is not put back when the start fails, so
    // a disc that was ready has to be imported again.
    EXPECT_FALSE(exists("GameData/package-ready.txt"));
    EXPECT_FALSE(shell.shown.playEnabled);
    EXPECT_TRUE(shell.shown.discEnabled);
}

TEST_F(LauncherTest, OneChildAtATime) {
    markImported();
    launcher().importDisc("/d/a.cue");
    // Both calls are ignored because an import is running, which leaves the count at one.
    launcher().importDisc("/d/b.cue");
    launcher().playGame();
    EXPECT_EQ(children.started().size(), 1u) << "nothing more while importing";
    end(lastChild(), 0);
    // The import dropped the ready marker, so it has to be written again before the tick for exit
    // code 0 to count as a success.
    markImported();
    launcher().tick();

    launcher().playGame();
    launcher().playGame();
    launcher().importDisc("/d/b.cue");
    EXPECT_EQ(children.started().size(), 2u) << "nothing more while playing";
    // importDisc() has to turn the call down before it touches any file; had it dropped the marker
    // first, the running game's disc would no longer count as imported.
    EXPECT_TRUE(exists("GameData/package-ready.txt"));

    end(lastChild(), 0);
    launcher().tick();
    // No tick comes between the removal and playGame(), so the refusal shows that the marker is
    // looked up on disk at the time of the call.
    std::filesystem::remove(paths.readyMarker());
    launcher().playGame();
    EXPECT_EQ(children.started().size(), 2u) << "no game without an imported disc";
}

// ---- the game and the failed-run report ----

TEST_F(LauncherTest, PlayingMinimisesTheLauncherAndANormalEndRestoresIt) {
    markImported(true);
    launcher().playGame();
    EXPECT_EQ(shell.minimised, 1);
    EXPECT_EQ(shell.shown.statusText, "Playing...");
    EXPECT_EQ(shell.shown.progress, 100);
    EXPECT_FALSE(shell.shown.discEnabled);
    EXPECT_FALSE(shell.shown.rendererEnabled);
    EXPECT_FALSE(shell.shown.playEnabled);
    // A tick while the child still runs must not count as its end.
    launcher().tick();
    EXPECT_TRUE(launcher().playing()) << "still running";

    end(lastChild(), 0);
    launcher().tick();
    EXPECT_EQ(shell.restored, 1);
    EXPECT_EQ(shell.shown.statusText, text::kImportedReady);
    EXPECT_TRUE(shell.shown.playEnabled);
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(LauncherTest, AGameThatCannotStartIsReportedAndNothingChanges) {
    markImported();
    children.refuseStarts = true;
    launcher().playGame();
    EXPECT_FALSE(launcher().playing());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(shell.boxes[0].text, text::kGameCannotStart);
    // The window is minimised only once the game has started. Otherwise a failed start would hide
    // the launcher with nothing to bring it back.
    EXPECT_EQ(shell.minimised, 0);
    EXPECT_TRUE(shell.shown.playEnabled);
    EXPECT_EQ(shell.shown.statusText, text::kImportedWithoutCinematics);
}

TEST_F(LauncherTest, AFailedRunNamesItsNewestLogFolderAndOffersToOpenIt) {
    const std::string crashedQuestion =
        "The game crashed.\n\nA report was saved in:\ngame/logs/2024-05-01_10-00-00_10\n\nTo help get it fixed, open a "
        "bug report on the project's GitHub Issues page and attach session.log and crash.txt from that "
        "folder.\n\nOpen the folder now?";
    const std::string errorQuestion =
        "The game closed with an error.\n\nA report was saved in:\ngame/logs/2024-05-01_10-00-00_10\n\nTo help get it "
        "fixed, open a bug report on the project's GitHub Issues page and attach session.log from that "
        "folder.\n\nOpen the folder now?";
    struct Case {
        const char* name;
        ChildEnd code;
        bool crashFile;
        bool answer;
        // A reference is enough, since both question strings are declared above the table and
        // outlive it.
        const std::string& question;
    } cases[] = {
        {"a crash, killed by a signal", killedBySignal, true, true, crashedQuestion},
        {"a crash with exit code 3", 3, true, false, crashedQuestion},
        {"an error exit", 1, false, true, errorQuestion},
    };
    markImported();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the logs of the case before, whose crash.txt would otherwise still lie in the
        // newest folder and turn the error case into a crash.
        std::filesystem::remove_all(paths.logs());
        shell.boxes.clear();
        const std::size_t openedBefore = opened().size();
        // Of the four run folders, _10 is the newest: the number is compared by value, so it comes
        // after _9. The notes file sorts behind them by name but is no folder, so it is not
        // picked.
        write("logs/2024-05-01_09-59-59/session.log");
        write("logs/2024-05-01_10-00-00/session.log");
        write("logs/2024-05-01_10-00-00_9/session.log");
        write("logs/2024-05-01_10-00-00_10/session.log");
        write("logs/zz-notes.txt");
        if (c.crashFile) write("logs/2024-05-01_10-00-00_10/crash.txt");
        shell.answers = {c.answer};
        playAndEnd(c.code);

        // The shell's count runs on over the loop, and the pointer difference is the case's index:
        // the first case expects 1 and the third 3.
        EXPECT_EQ(shell.restored, 1 + (&c - cases));
        EXPECT_EQ(shell.shown.statusText,
                  "The game closed with an error. Its log is in game/logs/2024-05-01_10-00-00_10 - attach it to a bug "
                  "report on the project's GitHub Issues page.");
        EXPECT_EQ(shell.shown.progress, 100);
        EXPECT_TRUE(shell.shown.playEnabled);
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_TRUE(shell.boxes[0].question);
        EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Warning);
        EXPECT_EQ(shell.boxes[0].caption, text::kCaption);
        EXPECT_EQ(shell.boxes[0].text, c.question);
        // The folder is opened on a yes only. The count before the run is subtracted because
        // openers of earlier cases stay in the record.
        EXPECT_EQ(opened().size() - openedBefore, c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(opened().back(), paths.logs() / "2024-05-01_10-00-00_10");
        }
    }
}

TEST_F(LauncherTest, AFailedRunWithoutLogsAsksNothing) {
    markImported();
    // With no logs folder there is nothing to offer, so no question is asked and the status names
    // game/logs/ itself instead of a run's folder.
    playAndEnd(1);
    EXPECT_EQ(shell.shown.statusText,
              "The game closed with an error. Its log is in game/logs/ - attach it to a bug report on the project's "
              "GitHub Issues page.");
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_TRUE(opened().empty());
}

TEST_F(LauncherTest, TheReadmeAndTheLogFolderOpenWithTheDesktopsOpener) {
    const std::filesystem::path readme = root.writeText("README.md", "# Morvath");
    launcher().openReadme();
    launcher().openLogs();
    // The README lies beside the launcher, in the root, while the logs lie in the game folder.
    // Both go through the same opener, in the order of the calls.
    EXPECT_EQ(opened(), (std::vector<std::filesystem::path>{readme, paths.logs()}));
    EXPECT_TRUE(std::filesystem::is_directory(paths.logs())) << "the log folder is made first";
    EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(LauncherTest, AReadmeOrFolderThatCannotBeOpenedIsShownWithItsPlace) {
    const std::filesystem::path readme = paths.readme();
    struct Case {
        const char* name;
        // Both steps are stored as functions because they must run inside the loop, after the
        // files and the fake child launcher have been reset for the case.
        std::function<void()> arrange;
        std::function<void()> open;
        std::string box;
    } cases[] = {
        {"no README beside the launcher", [] {}, [this] { launcher().openReadme(); },
         std::string(text::kReadmeMissing) + readme.string()},
        {"no opener can start", [this] { children.refuseStarts = true; }, [this] { launcher().openReadme(); },
         std::string(text::kReadmeCannotOpen) + readme.string()},
        {"the opener finds no program for it",
         [] {},
         [this] {
             launcher().openReadme();
             // The opener did start, so openReadme() has nothing to report yet. Its exit code
             // other than 0 is seen at the next tick, and the box appears then.
             end(lastChild(), 3);
             launcher().tick();
         },
         std::string(text::kReadmeCannotOpen) + readme.string()},
        {"no file manager for the log folder",
         [] {},
         [this] {
             launcher().openLogs();
             end(lastChild(), 4);
             launcher().tick();
         },
         std::string(text::kFolderCannotOpen) + paths.logs().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(readme);
        // Every case but the first needs the README in place, or the missing-file message would
        // come before the failure it is about.
        if (std::string_view(c.name) != "no README beside the launcher") root.writeText("README.md", "# Morvath");
        shell.boxes.clear();
        // The case with the refused start leaves this switched on, which would keep the openers of
        // the later cases from starting.
        children.refuseStarts = false;
        c.arrange();
        c.open();
        ASSERT_EQ(shell.boxes.size(), 1u);
        EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Error);
        EXPECT_EQ(shell.boxes[0].caption, text::kCaption);
        EXPECT_EQ(shell.boxes[0].text, c.box);
        // Another tick must not report the same ended opener again.
        launcher().tick();
        EXPECT_EQ(shell.boxes.size(), 1u) << "told once";
    }
}

// ---- closing ----

TEST_F(LauncherTest, ClosingDuringAnImportAsksAndEndsTheImportersWholeGroupOnYes) {
    EXPECT_TRUE(launcher().closeRequested()) << "nothing running: no question";
    EXPECT_TRUE(shell.boxes.empty());

    launcher().importDisc("/d/Morvath.cue");
    // The reference stays usable after the import is stopped, because the records belong to the
    // fake child launcher and not to the launcher.
    plat::FakeChildLauncher::Record& importer = lastChild();
    shell.answers = {false};
    // A no leaves everything as it was: the window may not close, the importer runs on and no end
    // is asked of it.
    EXPECT_FALSE(launcher().closeRequested());
    EXPECT_TRUE(launcher().importing());
    EXPECT_EQ(importer.terminations, 0);
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(shell.boxes[0].text, "The disc import is still running. Stop it and close?");

    shell.answers = {true};
    EXPECT_TRUE(launcher().closeRequested());
    EXPECT_EQ(importer.terminations, 1);
    EXPECT_TRUE(importer.options.ownProcessGroup) << "the whole group ends";
    EXPECT_FALSE(launcher().importing());
}

TEST_F(LauncherTest, AnImportThatEndsWhileTheCloseQuestionIsOpenIsNotEndedAgain) {
    launcher().importDisc("/d/Morvath.cue");
    plat::FakeChildLauncher::Record& importer = lastChild();
    // Runs inside closeRequested(), while the question is waiting for its answer. The import is
    // over by the time the yes arrives, so the launcher has to look again whether an importer
    // still runs before ending it; the close itself still goes ahead.
    shell.duringQuestion = [&] {
        end(importer, 1);
        launcher().tick();  // the timer runs while the question is open
    };
    shell.answers = {true};
    EXPECT_TRUE(launcher().closeRequested());
    EXPECT_EQ(importer.terminations, 0);
}

TEST_F(LauncherTest, ClosingWhilePlayingAsksNothingAndLeavesTheGameRunning) {
    markImported();
    launcher().playGame();
    // Unlike the importer, the game is started so that it outlives the launcher, so closing loses
    // nothing and needs no question.
    EXPECT_TRUE(launcher().closeRequested());
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_EQ(lastChild().terminations, 0);
    EXPECT_FALSE(lastChild().exited);
}

}  // namespace
}  // namespace morvath::launcher
