// The importer (tools/package/package_import.py) on disc images made in the test from the
// synthetic game-data installation: every image kind gives the disc's tree, the Scene loads a
// level from it, and damaged or hostile images end with a reason and nothing written where they
// must not be.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "fixtures/disc_images.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "scene/scene.h"

namespace morvath::launcher {
namespace {

using Tree = std::map<std::string, std::vector<std::uint8_t>>;

constexpr std::string_view kBootLine = "BOOT = cdrom:\\QRZT_408.15;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n";

// What a failed import may leave outside GameData: the contract's own files and the log.
const std::set<std::string> kContractFiles = {"game/import_error.txt", "game/import_progress.txt", "game/import.log"};

class PackageImport : public ::testing::Test {
protected:
    PackageImport() { fixtures::installImporter(game()); }

    std::filesystem::path game() const { return root.path() / "game"; }
    std::filesystem::path importedDisc() const { return game() / "GameData/PS1/CD"; }
    std::filesystem::path images() const { return root.path() / "images"; }

    // The synthetic installation's disc folder with the console's boot file: the disc's tree.
    std::filesystem::path gameDisc() {
        if (gameDisc_.empty()) {
            fixtures::writeGameData(installation);
            installation.writeText("GameData/PS1/CD/SYSTEM.CNF", kBootLine);
            gameDisc_ = installation.discFolder();
        }
        return gameDisc_;
    }

    // A small disc tree of its own, under the images folder.
    std::filesystem::path smallDisc(const std::string& name, const std::map<std::string, std::string>& files) {
        const std::filesystem::path tree = images() / name;
        for (const auto& [path, bytes] : files) {
            std::filesystem::create_directories((tree / path).parent_path());
            std::ofstream(tree / path, std::ios::binary) << bytes;
        }
        return tree;
    }

    std::filesystem::path iso(const std::filesystem::path& tree, const std::string& name) {
        std::filesystem::create_directories(images());
        const std::filesystem::path image = images() / (name + ".iso");
        fixtures::makeIso(tree, image);
        return image;
    }

    std::filesystem::path binCue(const std::filesystem::path& tree, const std::string& name, int mode = 2,
                                 int audioSectors = 0) {
        const std::filesystem::path cue = images() / (name + ".cue");
        fixtures::wrapAsBinCue(iso(tree, name), images() / (name + ".bin"), cue, mode, audioSectors);
        return cue;
    }

    // Every file below the test's root outside GameData, but the images the test made.
    std::set<std::string> filesOutsideGameData() const {
        std::set<std::string> files;
        for (const auto& [path, bytes] : fixtures::fileTree(root.path())) {
            if (path.starts_with("game/GameData/") || path.starts_with("images/") || path.ends_with("/")) continue;
            files.insert(path);
        }
        return files;
    }

    fixtures::TempRoot root;
    fixtures::TempRoot installation;

private:
    std::filesystem::path gameDisc_;
};

TEST_F(PackageImport, EveryImageKindGivesTheDiscsTreeAndTheReadyMarkerLast) {
    const Tree disc = fixtures::fileTree(gameDisc());
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> image;
    } cases[] = {
        {"a plain ISO", [&] { return iso(gameDisc(), "plain"); }},
        {"BIN/CUE, Mode 2 Form 1, with an audio track", [&] { return binCue(gameDisc(), "mode2", 2, 300); }},
        {"BIN/CUE, Mode 1", [&] { return binCue(gameDisc(), "mode1", 1); }},
        {"the raw BIN track chosen directly", [&] { return binCue(gameDisc(), "direct").replace_extension(".bin"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(game() / "GameData");
        const fixtures::ImportResult result = fixtures::runImporter(game(), c.image());
        EXPECT_EQ(result.exitCode, 0) << fixtures::readTextFile(game() / "import.log");
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.progress, "100\nYour disc is imported.");
        EXPECT_TRUE(fixtures::fileTree(importedDisc()) == disc) << "the tree differs from the disc's";
        EXPECT_TRUE(std::filesystem::exists(game() / "GameData/package-ready.txt"));
        EXPECT_EQ(fixtures::fileTree(game() / "GameData/PS1").size(), disc.size() + 1) << "nothing else in PS1";
    }
}

TEST_F(PackageImport, TheSceneLoadsALevelFromTheImportedTree) {
    ASSERT_EQ(fixtures::runImporter(game(), binCue(gameDisc(), "disc")).exitCode, 0);
    // The disc's files come from the import alone; the decoded briefing stills, which a later
    // conversion step makes from them, come from the installation.
    std::filesystem::copy(installation.path() / "GameData/PS1/Decoded", game() / "GameData/PS1/Decoded");

    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    Scene scene(ScenePlatform{}, SceneServices{&render, &menus, &modes, {}});
    scene.root = game();
    scene.levelPath = game() / "GameData/PS1/CD/SECT11/L111LEV.MAP";
    scene.load(false);
    EXPECT_EQ(scene.mission.levelCode, "111");
    EXPECT_EQ(scene.grid.width, 16);
    ASSERT_NE(scene.enemies, nullptr);
    EXPECT_EQ(scene.enemies->activeEnemyList().size(), 4u);
    EXPECT_EQ(scene.installedLevels.size(), fixtures::kGameLevelCodes.size());
}

TEST_F(PackageImport, TheBootFileIsAlsoStoredUnderTheNameTheGameReads) {
    const std::filesystem::path tree =
        smallDisc("renamed", {{"SYSTEM.CNF", "BOOT=cdrom:GAME\\MAIN.EXE;1 arg\n"}, {"GAME/MAIN.EXE", "the executable"},
                              {"README.TXT", "text"}});
    ASSERT_EQ(fixtures::runImporter(game(), iso(tree, "renamed")).exitCode, 0);
    Tree expected = fixtures::fileTree(tree);
    expected["QRZT_408.15"] = expected["GAME/MAIN.EXE"];
    EXPECT_TRUE(fixtures::fileTree(importedDisc()) == expected);
}

TEST_F(PackageImport, DamagedOrForeignImagesEndWithAReasonAndKeepTheLastImport) {
    const std::map<std::string, std::string> good = {
        {"SYSTEM.CNF", "BOOT = cdrom:\\QRZT_408.15;1\n"}, {"QRZT_408.15", std::string(5000, 'x')},
        {"SECT11/L111LEV.MAP", std::string(3000, 'm')}, {"ESCAPEDFILE.TXT", "payload"},
        {"ESCAPEDFOLDER/INNER.TXT", "payload"}};
    const std::filesystem::path goodTree = smallDisc("good", good);

    struct Case {
        const char* name;
        std::function<std::filesystem::path()> image;
        std::string reason;
    } cases[] = {
        {"an ISO cut short",
         [&] {
             const std::filesystem::path image = iso(goodTree, "cut");
             std::filesystem::resize_file(image, std::filesystem::file_size(image) - 4096);
             return image;
         },
         "The disc image \"cut.iso\" is truncated: "},
        {"a BIN cut short",
         [&] {
             const std::filesystem::path cue = binCue(goodTree, "cutbin");
             const std::filesystem::path bin = images() / "cutbin.bin";
             std::filesystem::resize_file(bin, std::filesystem::file_size(bin) - 2352 * 3);
             return cue;
         },
         "The disc image \"cutbin.bin\" is truncated: "},
        {"a CUE naming a missing BIN",
         [&] {
             const std::filesystem::path cue = binCue(goodTree, "nobin");
             std::filesystem::remove(images() / "nobin.bin");
             return cue;
         },
         "The CUE sheet \"nobin.cue\" names the track file \"nobin.bin\", which is missing beside it."},
        // The sheet lies in a folder of its own; the track it names lies in the folder above.
        {"a CUE naming its track above its folder",
         [&] {
             binCue(goodTree, "above");
             std::filesystem::create_directories(images() / "sheets");
             std::ofstream(images() / "sheets/above.cue") << "FILE \"../above.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
                                                              "    INDEX 01 00:00:00\n";
             return images() / "sheets/above.cue";
         },
         "The CUE sheet \"above.cue\" names the track file \"../above.bin\", which is missing beside it."},
        {"a CUE naming its track by a path elsewhere",
         [&] {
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
             std::ofstream(images() / "audio.bin", std::ios::binary) << std::string(2352 * 10, '\0');
             std::ofstream(images() / "audio.cue") << "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
             return images() / "audio.cue";
         },
         "The disc image \"audio.cue\" has no data track: this is not a game disc."},
        {"an image without an ISO 9660 volume",
         [&] {
             std::filesystem::create_directories(images());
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
    const std::set<std::string> outsideBefore = filesOutsideGameData();

    auto expectFailure = [&](const char* name, const std::filesystem::path& image, const std::string& reason) {
        SCOPED_TRACE(name);
        const fixtures::ImportResult result = fixtures::runImporter(game(), image);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.error.starts_with(reason)) << result.error;
        EXPECT_TRUE(result.error.ends_with("\n"));
        EXPECT_FALSE(std::filesystem::exists(game() / "GameData/package-ready.txt"));
        EXPECT_TRUE(fixtures::fileTree(importedDisc()) == firstImport) << "the last import was touched";
        std::set<std::string> outside = filesOutsideGameData();
        for (const std::string& known : kContractFiles) outside.erase(known);
        std::set<std::string> before = outsideBefore;
        for (const std::string& known : kContractFiles) before.erase(known);
        EXPECT_EQ(outside, before) << "a file appeared outside GameData";
        EXPECT_FALSE(std::filesystem::exists("/tmp/ESCAPED"));
        EXPECT_TRUE(fixtures::fileTree(game() / "GameData/PS1").size() == firstImport.size() + 1)
            << "no staging folder or stray file is left in PS1";
    };
    for (const Case& c : cases) expectFailure(c.name, c.image(), c.reason);
    for (const Hostile& h : hostile) {
        const std::filesystem::path image = iso(goodTree, "hostile");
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
        const std::filesystem::path cue = binCue(tree, "moved");
        std::ofstream(cue) << "FILE \"" << named << "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
        const fixtures::ImportResult result = fixtures::runImporter(game(), cue);
        EXPECT_EQ(result.exitCode, 0) << result.error;
        EXPECT_TRUE(fixtures::fileTree(importedDisc()) == fixtures::fileTree(tree));
    }
}

TEST_F(PackageImport, AFailedImportNamesNoStaleProgressOrError) {
    fixtures::installImporter(game());
    std::ofstream(game() / "import_error.txt") << "an old reason\n";
    std::ofstream(game() / "import_progress.txt") << "100\nan old import";
    const fixtures::ImportResult result = fixtures::runImporter(game(), images() / "missing.cue");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.error, "The disc image \"" + std::filesystem::absolute(images() / "missing.cue").string() +
                                "\" does not exist.\n");
    EXPECT_EQ(result.progress, "1\nChecking your disc image...");
}

}  // namespace
}  // namespace morvath::launcher
