// The importer (tools/package/package_import.py) on disc images made in the test from the
// synthetic game-data installation: every image kind gives the disc's tree, the CD audio tracks
// come out as the game's music files and the disc's movies (through FFmpeg) as its movie files,
// the Scene loads a level from the import alone, the launcher reports what the import made, and
// damaged, hostile or killed imports end with a reason and nothing written where they must not be.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "app/startup/game_data_check.h"
#include "audio/kelvarin_audio.h"
#include "audio/music_wav.h"
#include "core/asset_file.h"
#include "fixtures/disc_images.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "launcher/launcher.h"
#include "launcher/launcher_texts.h"
#include "platform/system/child_process.h"
#include "recording_shell.h"
#include "render/canvas.h"
#include "render/movie_player.h"
#include "scene/scene.h"

namespace morvath::launcher {
namespace {

using Tree = std::map<std::string, std::vector<std::uint8_t>>;
using namespace std::chrono_literals;

// The console's full four-line form with CRLF line ends. The small discs below use a single BOOT
// line, so between them the tests feed the importer both forms. The ";1" is the ISO 9660 version
// suffix, which is not part of the file's name in the imported tree.
constexpr std::string_view kBootLine = "BOOT = cdrom:\\QRZT_408.15;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n";

// What a failed import may leave outside GameData: the contract's own files and the log.
const std::set<std::string> kContractFiles = {"game/import_error.txt", "game/import_progress.txt", "game/import.log"};

// Each test gets its own pair of temporary folders. Disc trees and images go under images/, the
// importer and its output under game/, and the helpers build on each other: a tree goes into
// iso(), whose result goes into binCue(), whose result goes to the importer.
class PackageImport : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so root already exists when game() is
    // asked for its path.
    PackageImport() { fixtures::installImporter(game()); }

    std::filesystem::path game() const { return root.path() / "game"; }
    std::filesystem::path importedDisc() const { return game() / "GameData/PS1/CD"; }
    std::filesystem::path images() const { return root.path() / "images"; }

    // The synthetic installation's disc folder with the console's boot file: the disc's tree.
    std::filesystem::path gameDisc() {
        // An empty path means the tree is not written yet. Several cases of one test ask for the
        // disc again, and they all get the same folder, so a tree read from it earlier stays valid
        // for comparison.
        if (gameDisc_.empty()) {
            fixtures::writeGameData(installation);
            installation.writeText("GameData/PS1/CD/SYSTEM.CNF", kBootLine);
            gameDisc_ = installation.discFolder();
        }
        return gameDisc_;
    }

    // A small disc tree of its own, under the images folder.
    std::filesystem::path smallDisc(const std::string& name, const std::map<std::string, std::string>& files) {
        // Files are added to whatever the folder already holds; nothing is cleared. movieDisc()
        // relies on this: it puts its clips in the folder first and has the boot files added
        // after. Unrelated discs in one test therefore need different names.
        const std::filesystem::path tree = images() / name;
        for (const auto& [path, bytes] : files) {
            // For "SECT11/L111LEV.MAP" this makes SECT11 as well; for a top-level file it makes
            // the tree's own folder. An ofstream does not create folders.
            std::filesystem::create_directories((tree / path).parent_path());
            std::ofstream(tree / path, std::ios::binary) << bytes;
        }
        return tree;
    }

    std::filesystem::path iso(const std::filesystem::path& tree, const std::string& name) {
        // The tree may lie in the installation folder, as gameDisc() does, so nothing may have
        // made images/ yet.
        std::filesystem::create_directories(images());
        const std::filesystem::path image = images() / (name + ".iso");
        fixtures::makeIso(tree, image);
        return image;
    }

    // audioSectors counts CD sectors, 75 to a second: 300 gives the four seconds that the report
    // shows as 0:04. With 0 the tests expect no music. The returned path is the sheet; the .iso
    // and .bin of the same name stay beside it.
    std::filesystem::path binCue(const std::filesystem::path& tree, const std::string& name, int mode = 2,
                                 int audioSectors = 0) {
        const std::filesystem::path cue = images() / (name + ".cue");
        fixtures::wrapAsBinCue(iso(tree, name), images() / (name + ".bin"), cue, mode, audioSectors);
        return cue;
    }

    // getline takes the final newline as the end of the last line, so back() is the last line of
    // text and not an empty string.
    std::vector<std::string> reportLines() const {
        std::vector<std::string> lines;
        std::istringstream text(fixtures::readTextFile(game() / "GameData/import-report.txt"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // Compares whole lines, so a longer line that merely contains the text does not count. Use
    // reportedStartingWith() where the end of the line comes from another program.
    bool reported(const std::string& line) const {
        const std::vector<std::string> lines = reportLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool reportedStartingWith(const std::string& start) const {
        for (const std::string& line : reportLines())
            if (line.starts_with(start)) return true;
        return false;
    }

    // The smallest disc the importer takes, with more files of its own.
    std::filesystem::path tinyDisc(const std::string& name, std::map<std::string, std::string> files = {}) {
        // emplace leaves an entry that is already there, so a caller can pass its own SYSTEM.CNF
        // or boot file and it is kept. The map is taken by value, so the caller's copy does not
        // change.
        files.emplace("SYSTEM.CNF", "BOOT = cdrom:\\QRZT_408.15;1\n");
        files.emplace("QRZT_408.15", "the executable");
        return smallDisc(name, files);
    }

    // Every file below the test's root outside GameData, but the images the test made.
    std::set<std::string> filesOutsideGameData() const {
        // Paths are relative to the root and use forward slashes; folders end in "/" and are
        // skipped, so a stray empty folder does not show here. The result holds names without
        // contents: it tells that a file appeared or went, not that one was changed.
        std::set<std::string> files;
        for (const auto& [path, bytes] : fixtures::fileTree(root.path())) {
            if (path.starts_with("game/GameData/") || path.starts_with("images/") || path.ends_with("/")) continue;
            files.insert(path);
        }
        return files;
    }

    fixtures::TempRoot root;
    // Kept apart from root so that writing the synthetic installation adds nothing to
    // filesOutsideGameData() and nothing to the game folder the import fills.
    fixtures::TempRoot installation;

private:
    std::filesystem::path gameDisc_;
};

TEST_F(PackageImport, EveryImageKindGivesTheDiscsTreeAndTheReadyMarkerLast) {
    // The map holds the bytes as well as the paths, so the comparison with the imported tree
    // covers contents, names and folders in one step.
    const Tree disc = fixtures::fileTree(gameDisc());
    // The report counts files, while the tree also has an entry for each folder, marked by its
    // trailing slash.
    const auto fileCount = std::count_if(disc.begin(), disc.end(), [](const auto& e) { return !e.first.ends_with("/"); });
    const std::string plainIso =
        "Not imported: CD music: a plain ISO holds the data track only (choose the disc's .cue sheet)";
    const std::string loneBin =
        "Not imported: CD music: a BIN track alone holds no music (choose the disc's .cue sheet)";
    // The image is given as a function so that it is built inside the loop, under the case's
    // trace. An empty music text means that the case makes no claim about a music line.
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> image;
        std::string music;  // the report's line about the music
        std::size_t musicEntries;  // in GameData/PS1/Music, the folder included
    } cases[] = {
        {"a plain ISO", [&] { return iso(gameDisc(), "plain"); }, plainIso, 0},
        {"BIN/CUE, Mode 2 Form 1, with an audio track", [&] { return binCue(gameDisc(), "mode2", 2, 300); },
         "Music: GameData/PS1/Music/track02.wav from CD track 2, 0:04", 2},
        {"BIN/CUE, Mode 1", [&] { return binCue(gameDisc(), "mode1", 1); }, "", 0},
        {"the raw BIN track chosen directly", [&] { return binCue(gameDisc(), "direct").replace_extension(".bin"); },
         loneBin, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, music from the Mode 2 case would still be there for the later cases to
        // find, and the ready marker could be an earlier case's.
        std::filesystem::remove_all(game() / "GameData");
        const fixtures::ImportResult result = fixtures::runImporter(game(), c.image());
        EXPECT_EQ(result.exitCode, 0) << fixtures::readTextFile(game() / "import.log");
        EXPECT_EQ(result.error, "");
        // The progress file holds a percentage on its first line and the text for the player on
        // its second, with no newline at the end.
        EXPECT_EQ(result.progress, "100\nYour disc is imported.");
        EXPECT_TRUE(fixtures::fileTree(importedDisc()) == disc) << "the tree differs from the disc's";
        EXPECT_TRUE(std::filesystem::exists(game() / "GameData/package-ready.txt"));
        // The 1 is the entry for the CD folder itself. With the audio track two more are expected,
        // the Music folder and track02.wav; the other cases expect none.
        EXPECT_EQ(fixtures::fileTree(game() / "GameData/PS1").size(), disc.size() + 1 + c.musicEntries)
            << "nothing else in PS1";
        // Here the tree is rooted at Music, so the folder itself is not an entry: the case with 2
        // entries in PS1 has 1 here. A Music folder that does not exist has to read as an empty
        // tree.
        EXPECT_EQ(fixtures::fileTree(game() / "GameData/PS1/Music").size(), c.musicEntries == 0 ? 0 : 1);
        const std::vector<std::string> lines = reportLines();
        ASSERT_GE(lines.size(), 3u);
        // image() makes the image a second time under the same name; just its file name matters
        // here.
        EXPECT_EQ(lines.front(), "Imported from " + c.image().filename().string());
        EXPECT_EQ(lines[1], "Disc files: " + std::to_string(fileCount) + " files in GameData/PS1/CD");
        if (!c.music.empty()) {
            EXPECT_TRUE(reported(c.music)) << fixtures::readTextFile(game() / "GameData/import-report.txt");
        }
        EXPECT_TRUE(lines.back().starts_with("Not made by the import: the briefing pictures"));
    }
}

// What the import gives is enough: no decoded stills, no level tables.
TEST_F(PackageImport, TheSceneLoadsALevelFromTheImportedTree) {
    // The sheet is the one route used here; the test above shows that the other image kinds give
    // the same tree.
    ASSERT_EQ(fixtures::runImporter(game(), binCue(gameDisc(), "disc")).exitCode, 0);
    // Makes sure that the scene below cannot be leaning on decoded files that something else put
    // there.
    ASSERT_FALSE(std::filesystem::exists(game() / "GameData/PS1/Decoded"));

    // The scene takes pointers to these three, so they are declared before it and destroyed after
    // it.
    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    Scene scene(ScenePlatform{}, SceneServices{&render, &menus, &modes, {}});
    scene.root = game();
    // The level's code is expected to come out as "111", the digits in L111LEV.MAP, and the level
    // file is read from the imported disc folder, not from the synthetic installation.
    scene.levelPath = game() / "GameData/PS1/CD/SECT11/L111LEV.MAP";
    scene.load(false);
    EXPECT_EQ(scene.mission.levelCode, "111");
    EXPECT_EQ(scene.grid.width, 16);
    // An ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(scene.enemies, nullptr);
    EXPECT_EQ(scene.enemies->activeEnemyList().size(), 19u) << "the fixture disc's first level";
    // Compares the number of levels with the fixture's list of codes, so a level file lost in the
    // import shows here even though just one level is loaded.
    EXPECT_EQ(scene.installedLevels.size(), fixtures::kGameLevelCodes.size());
}

// The BOOT line here has no spaces around "=", no backslash after "cdrom:", a folder in the path,
// and an argument after the version suffix. The importer has to get GAME/MAIN.EXE out of all that.
TEST_F(PackageImport, TheBootFileIsAlsoStoredUnderTheNameTheGameReads) {
    const std::filesystem::path tree =
        smallDisc("renamed", {{"SYSTEM.CNF", "BOOT=cdrom:GAME\\MAIN.EXE;1 arg\n"}, {"GAME/MAIN.EXE", "the executable"},
                              {"README.TXT", "text"}});
    ASSERT_EQ(fixtures::runImporter(game(), iso(tree, "renamed")).exitCode, 0);
    Tree expected = fixtures::fileTree(tree);
    // The boot file is expected twice: at its own place in GAME and as a copy at the top under the
    // fixed name. README.TXT and the rest must come through unchanged, with nothing else added.
    expected["QRZT_408.15"] = expected["GAME/MAIN.EXE"];
    EXPECT_TRUE(fixtures::fileTree(importedDisc()) == expected);
}

// Runs one good import, then every damaged or renamed image on top of it in the same game folder.
// After each the same checks must hold, so a case that spoiled the installation would also make
// those after it fail.
TEST_F(PackageImport, DamagedOrForeignImagesEndWithAReasonAndKeepTheLastImport) {
    const std::map<std::string, std::string> good = {
        {"SYSTEM.CNF", "BOOT = cdrom:\\QRZT_408.15;1\n"}, {"QRZT_408.15", std::string(5000, 'x')},
        {"SECT11/L111LEV.MAP", std::string(3000, 'm')}, {"ESCAPEDFILE.TXT", "payload"},
        {"ESCAPEDFOLDER/INNER.TXT", "payload"}};
    // The two ESCAPED entries are there to be renamed later inside a finished image. In the good
    // import and the damage cases they are ordinary files.
    const std::filesystem::path goodTree = smallDisc("good", good);

    struct Case {
        const char* name;
        std::function<std::filesystem::path()> image;
        std::string reason;
    } cases[] = {
        {"an ISO cut short",
         [&] {
             const std::filesystem::path image = iso(goodTree, "cut");
             // 4096 bytes are two ISO sectors of 2048, so the volume's own size no longer matches
             // the file.
             std::filesystem::resize_file(image, std::filesystem::file_size(image) - 4096);
             return image;
         },
         "The disc image \"cut.iso\" is truncated: "},
        {"a BIN cut short",
         [&] {
             const std::filesystem::path cue = binCue(goodTree, "cutbin");
             const std::filesystem::path bin = images() / "cutbin.bin";
             // Three raw sectors of 2352 bytes each. The cut stays on a sector boundary, so the
             // length is still a whole number of sectors and the loss has to be found by comparing
             // with the size the disc states.
             std::filesystem::resize_file(bin, std::filesystem::file_size(bin) - 2352 * 3);
             return cue;
         },
         "The disc image \"cutbin.bin\" is truncated: "},
        {"a CUE naming a missing BIN",
         [&] {
             // binCue() writes the sheet and the track together, so removing the track afterwards
             // leaves a well-formed sheet with nothing beside it.
             const std::filesystem::path cue = binCue(goodTree, "nobin");
             std::filesystem::remove(images() / "nobin.bin");
             return cue;
         },
         "The CUE sheet \"nobin.cue\" names the track file \"nobin.bin\", which is missing beside it."},
        // The sheet lies in a folder of its own; the track it names lies in the folder above.
        {"a CUE naming its track above its folder",
         [&] {
             // The track does exist at the path the sheet gives. The import must fail all the
             // same, because tracks are looked for in the sheet's own folder and not where the
             // sheet points.
             binCue(goodTree, "above");
             std::filesystem::create_directories(images() / "sheets");
             std::ofstream(images() / "sheets/above.cue") << "FILE \"../above.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
                                                              "    INDEX 01 00:00:00\n";
             return images() / "sheets/above.cue";
         },
         "The CUE sheet \"above.cue\" names the track file \"../above.bin\", which is missing beside it."},
        {"a CUE naming its track by a path elsewhere",
         [&] {
             // As above, but with an absolute path to a file that exists. The message repeats the
             // path as the sheet writes it, which is why the expected reason is put together at
             // run time.
             binCue(goodTree, "elsewhere");
             std::filesystem::create_directories(images() / "sheets");
             std::ofstream(images() / "sheets/elsewhere.cue")
                 << "FILE \"" << (images() / "elsewhere.bin").string()
                 << "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
             return images() / "sheets/elsewhere.cue";
         },
         "The CUE sheet \"elsewhere.cue\" names the track file \"" + (images() / "elsewhere.bin").string() +
             "\", which is missing beside it."},
        {"a CUE of audio tracks only",
         [&] {
             // Ten raw sectors of silence, which make a valid audio track. The refusal has to come
             // from the lack of a data track and not from a missing or short file.
             std::ofstream(images() / "audio.bin", std::ios::binary) << std::string(2352 * 10, '\0');
             std::ofstream(images() / "audio.cue") << "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
             return images() / "audio.cue";
         },
         "The disc image \"audio.cue\" has no data track: this is not a game disc."},
        {"an image without an ISO 9660 volume",
         [&] {
             std::filesystem::create_directories(images());
             // ISO 9660 puts its first volume descriptor in sector 16. Forty sectors of 2048 bytes
             // reach well past it, so that place exists in the file and simply holds no
             // descriptor.
             std::ofstream(images() / "blank.bin", std::ios::binary) << std::string(2048 * 40, '\x5A');
             return images() / "blank.bin";
         },
         "The disc image \"blank.bin\" holds no ISO 9660 volume: this is not a game disc."},
        {"a disc without SYSTEM.CNF",
         [&] { return binCue(smallDisc("nocnf", {{"QRZT_408.15", "exe"}}), "nocnf"); },
         "The disc has no SYSTEM.CNF: this is not a PlayStation game disc."},
        {"a SYSTEM.CNF naming a missing boot file",
         [&] { return binCue(smallDisc("noboot", {{"SYSTEM.CNF", "BOOT = cdrom:\\SLUS_000.01;1\n"}}), "noboot"); },
         "The disc's SYSTEM.CNF names the boot file \"cdrom:\\SLUS_000.01;1\", which is not on the disc."},
    };

    // `record` is the name as the ISO directory stores it: files carry the ";1" suffix, folders do
    // not. Each replacement is shorter than the name it replaces ("/tmp/ESCAPED" has 12 characters
    // against 17), so it fits in the space of the old one.
    struct Hostile {
        const char* name;
        const char* record;
        const char* replacement;
    } hostile[] = {
        {"a file named ..", "ESCAPEDFILE.TXT;1", ".."},
        {"a file with an absolute name", "ESCAPEDFILE.TXT;1", "/tmp/ESCAPED"},
        {"a file name climbing with slashes", "ESCAPEDFILE.TXT;1", "../../../ESC"},
        {"a file name climbing with backslashes", "ESCAPEDFILE.TXT;1", "..\\..\\..\\E"},
        {"a folder named ..", "ESCAPEDFOLDER", ".."},
        {"a folder name climbing out of GameData", "ESCAPEDFOLDER", "../../../.."},
        {"a folder with an absolute name", "ESCAPEDFOLDER", "/tmp"},
    };

    // A good import first: a failed one must leave it in place (but not imported).
    ASSERT_EQ(fixtures::runImporter(game(), iso(goodTree, "first")).exitCode, 0);
    const Tree firstImport = fixtures::fileTree(importedDisc());
    // Taken after the good import, so that the installed importer and the files a successful run
    // leaves are part of the baseline.
    const std::set<std::string> outsideBefore = filesOutsideGameData();

    // Takes the image already built, so the damage is done before the run starts. The reason is
    // compared as a prefix, because some messages go on with details such as the sizes of a
    // truncated image.
    auto expectFailure = [&](const char* name, const std::filesystem::path& image, const std::string& reason) {
        SCOPED_TRACE(name);
        const fixtures::ImportResult result = fixtures::runImporter(game(), image);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.error.starts_with(reason)) << result.error;
        EXPECT_TRUE(result.error.ends_with("\n"));
        // The good import left this marker, so its absence shows that the failed run took it away.
        // The old disc files stay on the disk, but the game folder no longer counts as ready.
        EXPECT_FALSE(std::filesystem::exists(game() / "GameData/package-ready.txt"));
        EXPECT_TRUE(fixtures::fileTree(importedDisc()) == firstImport) << "the last import was touched";
        std::set<std::string> outside = filesOutsideGameData();
        // The contract's files may come and go with each run, so they are taken out of both sets.
        // What remains has to match exactly: a file that vanished fails the check just as a new
        // one does.
        for (const std::string& known : kContractFiles) outside.erase(known);
        std::set<std::string> before = outsideBefore;
        for (const std::string& known : kContractFiles) before.erase(known);
        EXPECT_EQ(outside, before) << "a file appeared outside GameData";
        // The target of the case with an absolute name. It lies outside the test's root, where
        // filesOutsideGameData() does not look, so it needs a check of its own.
        EXPECT_FALSE(std::filesystem::exists("/tmp/ESCAPED"));
        // The first import has seven entries, five files and two folders; with the CD folder
        // itself that makes eight in PS1. A staging folder left behind would make it more.
        EXPECT_TRUE(fixtures::fileTree(game() / "GameData/PS1").size() == firstImport.size() + 1)
            << "no staging folder or stray file is left in PS1";
    };
    for (const Case& c : cases) expectFailure(c.name, c.image(), c.reason);
    for (const Hostile& h : hostile) {
        // Built anew from the good tree for each case, so that a name replaced in one case is not
        // still replaced in the next.
        const std::filesystem::path image = iso(goodTree, "hostile");
        // The count of renamed records has to be above zero. If the name were not found, the image
        // would still be a good one and the case would test nothing.
        ASSERT_GT(fixtures::renameDiscRecords(image, h.record, h.replacement), 0) << h.name;
        expectFailure(h.name, image, "The disc image holds a file name that is not allowed");
    }
}

TEST_F(PackageImport, ACueSheetFindsItsTrackBesideItWhateverFolderItNames) {
    const std::filesystem::path tree = smallDisc("moved", {{"SYSTEM.CNF", "BOOT = cdrom:\\QRZT_408.15;1\n"},
                                                           {"QRZT_408.15", "the executable"}});
    // A sheet made where the dump was taken names that machine's folders; the player keeps the
    // sheet and its track together elsewhere.
    for (const std::string named : {"C:\\Rips\\Morvath\\moved.bin", "/media/rips/moved.bin"}) {
        SCOPED_TRACE(named);
        // This call is for the track file; the sheet it writes is replaced on the next line by one
        // that names a foreign folder. Neither folder has to exist: the importer keeps the last
        // part of the path, moved.bin, after either kind of slash, and looks for it beside the
        // sheet.
        const std::filesystem::path cue = binCue(tree, "moved");
        std::ofstream(cue) << "FILE \"" << named << "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
        const fixtures::ImportResult result = fixtures::runImporter(game(), cue);
        EXPECT_EQ(result.exitCode, 0) << result.error;
        EXPECT_TRUE(fixtures::fileTree(importedDisc()) == fixtures::fileTree(tree));
    }
}

TEST_F(PackageImport, AFailedImportNamesNoStaleProgressOrError) {
    fixtures::installImporter(game());
    // Both files are filled with text that a reader would take for an earlier run's outcome. The
    // new run has to replace both, even though it fails almost at once.
    std::ofstream(game() / "import_error.txt") << "an old reason\n";
    std::ofstream(game() / "import_progress.txt") << "100\nan old import";
    const fixtures::ImportResult result = fixtures::runImporter(game(), images() / "missing.cue");
    EXPECT_EQ(result.exitCode, 1);
    // The message gives the absolute path, so the expected text is made absolute in the same way.
    EXPECT_EQ(result.error, "The disc image \"" + std::filesystem::absolute(images() / "missing.cue").string() +
                                "\" does not exist.\n");
    // The run stops at its first step, so the first progress text is what remains, and not the
    // stale "100".
    EXPECT_EQ(result.progress, "1\nChecking your disc image...");
}

// The samples iso_to_bincue.py put into CD track `number`, as the game's reader gives them.
std::vector<float> toneSamples(const std::filesystem::path& bin, int number) {
    // For track 2 of whole.bin this gives "whole.bin.track02.pcm", the file written beside the
    // image when it was made.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".track%02d.pcm", number);
    const std::vector<std::uint8_t> bytes = readAssetFile(bin.string() + suffix);
    std::vector<float> samples;
    // Two bytes make one signed 16-bit sample, low byte first: 34 12 gives 0x1234 = 4660, and FF
    // FF gives -1. The values keep their integer scale and are not brought into -1 to 1. The
    // condition skips an odd last byte and also holds for an empty file.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        samples.push_back(static_cast<float>(static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8))));
    return samples;
}

TEST_F(PackageImport, TheCdMusicComesOutAsWavFilesTheGameReadsWithTheSameSamples) {
    const std::filesystem::path tree = tinyDisc("music");
    // The same two tones are laid out in two ways. The samples must come out equal in both,
    // whether a pregap is stored in the data or just declared in the sheet.
    struct Case {
        const char* name;
        bool split;
    } cases[] = {
        {"one BIN, each pregap in it (INDEX 00 before INDEX 01)", false},
        {"a file per track: a PREGAP line, then a pregap held in the file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Different names keep the two layouts' track files apart in images/, since the split one
        // has a file per track.
        const std::string name = c.split ? "split" : "whole";
        const std::filesystem::path bin = images() / (name + ".bin");
        const std::filesystem::path cue = images() / (name + ".cue");
        fixtures::wrapAsBinCueWithMusic(iso(tree, name), bin, cue, {{440, 1.0}, {660, 0.5}}, c.split);
        // Clears the first layout's WAV files, so that the second cannot pass on what the first
        // left.
        std::filesystem::remove_all(game() / "GameData");
        ASSERT_EQ(fixtures::runImporter(game(), cue).exitCode, 0) << fixtures::readTextFile(game() / "import.log");

        for (const int number : {2, 3}) {
            SCOPED_TRACE(number);
            const std::filesystem::path wav = game() / "GameData/PS1/Music" / (number == 2 ? "track02.wav" : "track03.wav");
            const Sound sound = parseMusicWav(readAssetFile(wav));
            EXPECT_EQ(sound.sampleRate, 44100u);
            EXPECT_EQ(sound.channels, 2u);
            const std::vector<float> expected = toneSamples(bin, number);
            ASSERT_FALSE(expected.empty());
            // Compared before the samples because the size tells more on a failure: a pregap left
            // in would add to it, and a neighbouring track would too.
            EXPECT_EQ(sound.samples.size(), expected.size()) << "the pregap and the other tracks stay out";
            EXPECT_TRUE(sound.samples == expected) << "the samples differ";
        }
        EXPECT_EQ(fixtures::fileTree(game() / "GameData/PS1/Music").size(), 2u) << "no temporary file is left";
        // The report gives whole seconds: the one-second tone is listed as 0:01, and the
        // half-second one as 0:00.
        EXPECT_TRUE(reported("Music: GameData/PS1/Music/track02.wav from CD track 2, 0:01"));
        EXPECT_TRUE(reported("Music: GameData/PS1/Music/track03.wav from CD track 3, 0:00"));

        // The game's music loader takes the menu's track.
        KelvarinAudio audio(std::unique_ptr<plat::AudioDevice>{});
        // The audio object has no device, so nothing is heard. What is checked is that the loader
        // finds track 2 below the game folder and can read the file.
        audio.playMusic(game(), "menu", 2);
        EXPECT_EQ(audio.musicTrack(), 2);
        EXPECT_TRUE(audio.hasMusic());
    }
}

// A sheet's audio tracks that cannot be read are listed in the report; the disc still imports.
TEST_F(PackageImport, AudioTracksThatCannotBeReadAreReportedAndTheDiscImports) {
    const std::filesystem::path tree = tinyDisc("sheets");
    const std::filesystem::path bin = images() / "sheets.bin";
    // The last argument asks for a file per track. The sheet written here is replaced below; the
    // track files and the reference samples are what the test needs.
    fixtures::wrapAsBinCueWithMusic(iso(tree, "sheets"), bin, images() / "sheets.cue", {{440, 0.2}, {660, 0.2}}, true);
    // Track 3's file in the byte order of a MOTOROLA sheet: big-endian samples.
    const std::filesystem::path third = images() / "sheets (Track 03).bin";
    std::vector<std::uint8_t> swapped = readAssetFile(third);
    // Swapping each pair of bytes turns little-endian samples into big-endian ones: 34 12 becomes
    // 12 34. The importer has to swap them back.
    for (std::size_t at = 0; at + 1 < swapped.size(); at += 2) std::swap(swapped[at], swapped[at + 1]);
    std::ofstream(images() / "motorola.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(swapped.data()), static_cast<std::streamsize>(swapped.size()));
    // Tracks 2 and 3 are good, and 4, 5 and 6 each fail for a different reason. Track 3 has its
    // INDEX 01 at 00:02:00, which is 150 sectors or 352800 bytes into its file, so the pregap
    // before that point has to be skipped. Track 6 names a file that exists, so its missing index
    // is the one thing wrong with it.
    std::ofstream(images() / "sheets.cue")
        << "REM a sheet as dumping tools write it\n"
           "FILE \"sheets.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
           "FILE \"sheets (Track 02).bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
           "FILE \"motorola.bin\" MOTOROLA\n  TRACK 03 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
           "FILE \"gone.bin\" BINARY\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n"
           "FILE \"song.wav\" WAVE\n  TRACK 05 AUDIO\n    INDEX 01 00:00:00\n"
           "FILE \"sheets (Track 02).bin\" BINARY\n  TRACK 06 AUDIO\n    PREGAP 00:02:00\n";
    const fixtures::ImportResult result = fixtures::runImporter(game(), images() / "sheets.cue");
    ASSERT_EQ(result.exitCode, 0) << result.error;
    // The reference samples were written before the swap, so equality proves both the byte order
    // and the place where the track starts.
    EXPECT_TRUE(parseMusicWav(readAssetFile(game() / "GameData/PS1/Music/track03.wav")).samples == toneSamples(bin, 3))
        << "MOTOROLA samples come out in the game's byte order";
    EXPECT_TRUE(std::filesystem::exists(game() / "GameData/PS1/Music/track02.wav"));
    // Tracks 4 to 6 must leave no file behind, not even an empty one.
    EXPECT_EQ(fixtures::fileTree(game() / "GameData/PS1/Music").size(), 2u);
    for (const std::string line :
         {"Not imported: CD track 4: its file \"gone.bin\" is missing beside the CUE sheet",
          "Not imported: CD track 5: its file is of the type WAVE, not raw CD audio",
          "Not imported: CD track 6: the CUE sheet gives it no INDEX 01"}) {
        EXPECT_TRUE(reported(line)) << line << "\n" << fixtures::readTextFile(game() / "GameData/import-report.txt");
    }
}

// The launcher runs the real importer on a disc with a movie, with FFmpeg on the PATH and
// without it.
class ImportThroughTheLauncher : public PackageImport {
protected:
    // Runs the import as the launcher does, with `path` as the PATH the importer inherits.
    void importWithPath(const std::filesystem::path& image, const std::string& path) {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        const char* saved = std::getenv("PATH");
        const std::string restore = saved ? saved : "";
        ::setenv("PATH", path.c_str(), 1);
        plat::HostChildLauncher children;
        Launcher launcher(LauncherPaths::beside(root.path()), children, shell);
        launcher.start();
        launcher.importDisc(image);
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (launcher.importing() && std::chrono::steady_clock::now() < deadline) {
            // No window loop runs here, so the test calls tick() itself, at ten times the
            // launcher's own rate. That shortens the wait without changing what a tick does.
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatchPeriodMilliseconds / 10));
            launcher.tick();
        }
        ::setenv("PATH", restore.c_str(), 1);
        // PATH is put back before this check, because a failing ASSERT leaves the function at
        // once. It leaves just this helper: `imported` is then still false, and the calling test
        // stops at its own check.
        ASSERT_FALSE(launcher.importing()) << "the import did not end";
        // The launcher ends with this function, so the answers are copied out. The shell is a
        // member of the fixture and keeps what it was shown.
        imported = launcher.isDiscImported();
        cinematics = launcher.hasCinematics();
    }

    // One real clip, one file with a movie's extension but no movie in it, and one text file. The
    // clips must be in the folder before tinyDisc() runs, since its result is turned into the
    // image straight away.
    std::filesystem::path movieDisc() {
        std::filesystem::create_directories(images() / "movies/MOVIES");
        fixtures::makeMovieClip(images() / "movies/MOVIES/INTRO.STR");
        std::ofstream(images() / "movies/MOVIES/BROKEN.STR", std::ios::binary) << std::string(6000, '\x5A');
        return binCue(tinyDisc("movies", {{"LEGAL.TXT", "Not a movie, though named as one.\n"}}), "movies");
    }

    RecordingShell shell;
    bool imported = false;
    bool cinematics = false;
};

// Gives the largest difference among the three low bytes: for 0x102030 against 0x0C2230 they
// differ by 0, 2 and 4, so the result is 4. The top byte is ignored, so alpha has no say.
std::uint32_t channelDistance(std::uint32_t shown, std::uint32_t rgb) {
    std::uint32_t worst = 0;
    for (const int shift : {0, 8, 16}) {
        // Signed, because the difference of two unsigned values would wrap round when the second
        // is larger.
        const int a = static_cast<int>((shown >> shift) & 0xFF);
        const int b = static_cast<int>((rgb >> shift) & 0xFF);
        worst = std::max<std::uint32_t>(worst, static_cast<std::uint32_t>(std::abs(a - b)));
    }
    return worst;
}

TEST_F(ImportThroughTheLauncher, WithFFmpegTheDiscsMovieComesOutInThePlayersFormats) {
    const std::filesystem::path cue = movieDisc();
    // Passes on the PATH of the test run, so FFmpeg has to be installed on the machine for this
    // test to pass.
    importWithPath(cue, std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    ASSERT_TRUE(imported) << fixtures::readTextFile(game() / "import.log");
    EXPECT_TRUE(cinematics);
    EXPECT_EQ(shell.shown.statusText, std::string(text::kImportedReady) + "\r\n" + std::string(text::kImportReportNote));
    EXPECT_TRUE(shell.boxes.empty());

    const std::filesystem::path movies = game() / "GameData/PS1/Movies";
    EXPECT_EQ(fixtures::fileTree(movies).size(), 3u) << "INTRO.fmv, .bgra and .pcm alone";
    MoviePlayer player;
    ASSERT_TRUE(player.open(movies / "INTRO.fmv"));
    EXPECT_EQ(player.width, 64u);
    EXPECT_EQ(player.height, 48u);
    EXPECT_EQ(player.rate, 25u);
    EXPECT_EQ(player.scale, 1u);
    // Two seconds at 25 pictures a second make 50; one more or one fewer is accepted.
    EXPECT_GE(player.frameCount, 49u);
    EXPECT_LE(player.frameCount, 51u);
    // The length is counted in CD sectors at 150 a second, rounded up to a whole one: 50 pictures
    // give (7500 + 24) / 25 = 300.
    EXPECT_EQ(player.sectors, (player.frameCount * 150 + 24) / 25) << "a plain file ends with its pictures";
    Canvas canvas(64, 48);
    // The calls add up: the pictures are checked at 0.5 s and 1.5 s, well inside each of the
    // clip's two colours, and the last step goes to 2.5 s, past the end. The tolerance of 16
    // leaves room for the loss in encoding and colour conversion.
    player.advance(0.5, true);
    player.draw(canvas, 64, 48);
    EXPECT_LE(channelDistance(canvas.pixel(32, 24), fixtures::kMovieFirstColour), 16u) << std::hex << canvas.pixel(32, 24);
    player.advance(1.0, true);
    player.draw(canvas, 64, 48);
    EXPECT_LE(channelDistance(canvas.pixel(32, 24), fixtures::kMovieSecondColour), 16u) << std::hex << canvas.pixel(32, 24);
    EXPECT_TRUE(player.playing);
    player.advance(1.0, true);
    EXPECT_FALSE(player.playing) << "the movie ends after its pictures";

    const auto pcm = std::filesystem::file_size(movies / "INTRO.pcm");
    // One stereo frame is two 16-bit samples, or 4 bytes, so a remainder would mean a frame cut in
    // two.
    EXPECT_EQ(pcm % 4, 0u);
    // Two seconds are 352800 bytes, and the sound may be off by 17640, a tenth of a second.
    EXPECT_NEAR(static_cast<double>(pcm), 2.0 * 44100 * 4, 44100 * 4 * 0.1) << "two seconds of stereo sound";
    KelvarinAudio audio(std::unique_ptr<plat::AudioDevice>{});
    EXPECT_NO_THROW(audio.playMovieAudio(movies / "INTRO.pcm"));

    EXPECT_TRUE(reported("Movie: GameData/PS1/Movies/INTRO.fmv from MOVIES/INTRO.STR, 64 x 48, " +
                         std::to_string(player.frameCount) + " pictures at 25 a second, with sound"))
        << fixtures::readTextFile(game() / "GameData/import-report.txt");
    // The text in the brackets comes from FFmpeg and differs between its versions, so the check
    // ends at the opening bracket.
    EXPECT_TRUE(reportedStartingWith("Not imported: movie MOVIES/BROKEN.STR: FFmpeg cannot read it ("));
    EXPECT_TRUE(reportedStartingWith("Not imported: movie LEGAL.TXT: FFmpeg cannot read it ("))
        << "a text file is no movie, whatever FFmpeg's probe would make of it";
}

// The console's own movie files are streams of raw sectors (video sectors with their XA
// subheaders); FFmpeg reads them only whole, so the import hands it the file's raw sectors.
TEST_F(PackageImport, AConsoleMovieStreamIsReadFromItsRawSectors) {
    constexpr int kFrames = 30;
    std::filesystem::create_directories(images());
    fixtures::makeConsoleMovie(images() / "intro.raw", 32, 16, kFrames);
    // The zeros reserve 30 sectors of 2048 bytes, one for each picture, so the ISO has a file of
    // the right length. The raw stream then takes their place when the BIN is made.
    const std::filesystem::path tree = tinyDisc("console", {{"INTRO.STR", std::string(kFrames * 2048, '\0')}});
    const std::filesystem::path cue = images() / "console.cue";
    fixtures::wrapAsBinCueWithStream(iso(tree, "console"), images() / "console.bin", cue, "INTRO.STR",
                                     images() / "intro.raw");
    ASSERT_EQ(fixtures::runImporter(game(), cue).exitCode, 0) << fixtures::readTextFile(game() / "import.log");

    MoviePlayer player;
    ASSERT_TRUE(player.open(game() / "GameData/PS1/Movies/INTRO.fmv"))
        << fixtures::readTextFile(game() / "GameData/import-report.txt");
    EXPECT_EQ(player.width, 32u);
    EXPECT_EQ(player.height, 16u);
    EXPECT_EQ(player.rate, 15u);
    EXPECT_EQ(player.scale, 1u);
    EXPECT_EQ(player.frameCount, static_cast<std::uint32_t>(kFrames));
    // Unlike the plain clip, the length is not worked out from the picture rate: 30 pictures at 15
    // a second would give 300 sectors that way, while the stream has 30.
    EXPECT_EQ(player.sectors, static_cast<std::uint32_t>(kFrames)) << "the stream's own sectors";
    // The canvas is taller than the picture, 24 rows against 16, so the check reads the pixel at
    // the canvas's centre.
    Canvas canvas(32, 24);
    // The seconds are steps and not positions: the pictures are taken at 0.5 s and then at 1.5 s.
    // Multiplying by 0x010101 puts the grey in all three channels, so 64 becomes 0x404040.
    for (const auto& [seconds, grey] : {std::pair{0.5, 64u}, std::pair{1.0, 192u}}) {
        player.advance(seconds, true);
        player.draw(canvas, 32, 24);
        EXPECT_LE(channelDistance(canvas.pixel(16, 12), grey * 0x010101), 2u) << std::hex << canvas.pixel(16, 12);
    }
    EXPECT_FALSE(std::filesystem::exists(game() / "GameData/PS1/Movies/INTRO.pcm")) << "a stream without sound";
    // A movie with sound gets three files; without the .pcm two remain. The raw sectors gathered
    // for FFmpeg must not stay here.
    EXPECT_EQ(fixtures::fileTree(game() / "GameData/PS1/Movies").size(), 2u) << "no scratch file is left";
    EXPECT_TRUE(reported("Movie: GameData/PS1/Movies/INTRO.fmv from INTRO.STR, 32 x 16, 30 pictures at 15 a second, "
                         "without sound"));
}

TEST_F(ImportThroughTheLauncher, WithoutFFmpegTheDiscImportsWithoutMoviesAndTheLauncherSaysSo) {
    const std::filesystem::path cue = movieDisc();
    // An empty folder as the whole PATH hides every program and not just FFmpeg, so the launcher
    // also has to start the importer's interpreter without a PATH search.
    std::filesystem::create_directories(root.path() / "no-ffmpeg");
    importWithPath(cue, (root.path() / "no-ffmpeg").string());
    ASSERT_TRUE(imported) << fixtures::readTextFile(game() / "import.log");
    EXPECT_FALSE(cinematics);
    // The folder itself must be absent, not merely empty.
    EXPECT_FALSE(std::filesystem::exists(game() / "GameData/PS1/Movies"));
    EXPECT_EQ(shell.shown.statusText,
              std::string(text::kImportedWithoutCinematics) + "\r\n" + std::string(text::kImportReportNote));
    // Exactly one box is expected, and the ASSERT keeps the lines below from indexing an empty
    // list.
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(shell.boxes[0].text, text::kImportedSkippedCinematics);
    EXPECT_TRUE(reported("Not imported: movies: FFmpeg is not installed (install it, then import the disc again)"));
    EXPECT_TRUE(fixtures::fileTree(importedDisc()).contains("MOVIES/INTRO.STR")) << "the disc's files are all there";
}

// The import is staged whole and moved into place at its end: killed in the middle of the music,
// it leaves the last installation's disc files, music and movies as they were.
TEST_F(PackageImport, AnImportKilledDuringTheMusicLeavesTheLastInstallationWhole) {
    const std::filesystem::path first = images() / "first.cue";
    // The first disc has half a second of music, so the installation that must survive has a WAV
    // file as well as disc files.
    fixtures::wrapAsBinCueWithMusic(iso(tinyDisc("first", {{"FIRST.TXT", "one"}}), "first"), images() / "first.bin",
                                    first, {{440, 0.5}});
    ASSERT_EQ(fixtures::runImporter(game(), first).exitCode, 0);
    std::ofstream(game() / "GameData/PS1/Movies/INTRO.fmv") << "a movie of the last import";
    // Taken with its contents, so a file rewritten under the same name would show as a difference
    // later.
    const Tree before = fixtures::fileTree(game() / "GameData/PS1");

    // Eight minutes of silence: long enough to be caught copying it.
    const std::filesystem::path second = binCue(tinyDisc("second", {{"SECOND.TXT", "two"}}), "second", 2, 75 * 60 * 8);
    plat::HostChildLauncher children;
    plat::ChildOptions options;
    options.logFile = game() / "import.log";
    options.ownProcessGroup = true;
    // The test starts the script itself, since it needs the process in hand to kill it midway.
    // Python's -I runs it isolated from the user's environment variables and site packages.
    const std::vector<std::string> arguments = {"-I", (game() / "tools/package/package_import.py").string(), "--disc",
                                                second.string()};
    const std::unique_ptr<plat::ChildProcess> importer = children.start("/usr/bin/python3", arguments, options);
    ASSERT_NE(importer, nullptr);
    std::string progress;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Three ways out: the text is seen, the importer ends first, or a minute passes. The last two
    // are told apart from success by the check on `progress` below. The short sleep keeps the
    // music step from slipping by between two reads.
    while (!importer->hasExited() && std::chrono::steady_clock::now() < deadline) {
        progress = fixtures::readTextFile(game() / "import_progress.txt");
        if (progress.find("Copying the CD music") != std::string::npos) break;
        std::this_thread::sleep_for(200us);
    }
    // Comes before the ASSERT, so that a test that missed its moment does not leave an importer
    // running in a folder about to be deleted.
    importer->terminate(0);
    ASSERT_NE(progress.find("Copying the CD music"), std::string::npos) << "not caught in the music: " << progress;

    Tree after = fixtures::fileTree(game() / "GameData/PS1");
    // The killed run had no chance to tidy up, so its staging folder may still be there. It is
    // left out of the comparison; the rest of PS1 has to be byte for byte as before.
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with(".importing/"); });
    EXPECT_TRUE(after == before) << "the last installation was touched";
    // The first import had set this marker, so an import has to remove it before it gets as far as
    // the music.
    EXPECT_FALSE(std::filesystem::exists(game() / "GameData/package-ready.txt")) << "the killed import is not ready";

    // The next import clears what the killed one left and installs its own disc whole.
    ASSERT_EQ(fixtures::runImporter(game(), second).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(importedDisc() / "SECOND.TXT"));
    // The new disc replaces the old one and is not merged into it, so a file that just the first
    // disc had must be gone.
    EXPECT_FALSE(std::filesystem::exists(importedDisc() / "FIRST.TXT"));
    EXPECT_FALSE(std::filesystem::exists(game() / "GameData/PS1/Movies")) << "no movies on this disc";
    EXPECT_FALSE(std::filesystem::exists(game() / "GameData/PS1/.importing"));
    // A 44-byte WAV header and then the raw audio: 75 sectors x 60 x 8 = 36000 sectors of 2352
    // bytes, 84672000 bytes in all. A copy resumed from the killed run's partial file or cut short
    // would miss this size.
    EXPECT_EQ(std::filesystem::file_size(game() / "GameData/PS1/Music/track02.wav"), 44u + 75u * 60 * 8 * 2352);
}

// The game's message for a missing disc and the launcher ask for the same file.
TEST_F(PackageImport, TheGamesNoDiscMessageAsksForTheImageTheLauncherTakes) {
    // The folder does not exist, which gives the message a player sees with no game data at all.
    const std::string message = app::missingGameDataMessage(root.path() / "nowhere");
    EXPECT_NE(message.find(".cue file"), std::string::npos) << message;
    // The importer itself takes a plain ISO, as the first test shows, but the launcher does not
    // offer it, so the message must not suggest one.
    EXPECT_EQ(message.find(".iso"), std::string::npos) << "the launcher refuses an ISO: " << message;
    // The search is case-sensitive and the launcher's two texts differ in case: .CUE in the prompt
    // to choose a disc, .cue in the message about a wrong file.
    EXPECT_NE(std::string(text::kSelectDisc).find(".CUE"), std::string::npos);
    EXPECT_NE(std::string(text::kWrongFileType).find(".cue file"), std::string::npos);
}

}  // namespace
}  // namespace morvath::launcher
