/*
 * Tests small helpers that the checks share: reading the words after a command-line option,
 * finding a level file by its number, replacing a scene's display arrays, and writing a preview
 * bitmap. The first two need at most a few dummy files in a temporary root. The display and
 * preview tests need a started scene, so they write the fixture game data into their root before
 * building it. The expected results are spelled out as literal values or bytes, so a change of
 * format or search order shows up here first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "checks/harness/check_arguments.h"
#include "checks/harness/display_arrays.h"
#include "checks/harness/level_files.h"
#include "checks/harness/preview.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "fixtures/temp_root.h"

namespace morvath::checks {
namespace {

TEST(CheckArguments, WordsAfterTheOptionAreReadAsAStreamReadsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int first, second;  // read into defaults 7 and 9
    } cases[] = {
        {"both given", {"--shoot-sweep", "3", "4"}, 3, 4},
        {"one given, the other keeps its default", {"--shoot-sweep", "3"}, 3, 9},
        {"none given", {"--shoot-sweep"}, 7, 9},
        {"option absent", {"--level-soak", "3", "4"}, 7, 9},
        {"a word that is no number gives 0, the rest keep defaults", {"--shoot-sweep", "x", "4"}, 0, 9},
        {"after the first occurrence", {"--shoot-sweep", "1", "--shoot-sweep", "2"}, 1, 0},
        {"only the whole argument", {"x--shoot-sweep", "5", "--shoot-sweep", "6"}, 6, 9},
        {"words before the option are not read", {"5", "6", "--shoot-sweep"}, 7, 9},
    };
    for (const Case& c : cases) {
        std::istringstream words = checkArguments(c.arguments, "--shoot-sweep");
        int first = 7, second = 9;
        // Two kinds of failed read behave differently. With no words left the variable is not
        // touched, so the default stays. With a word that is no number the variable becomes 0 and
        // the stream fails, so the next one keeps its default: "x 4" gives 0 and 9. A repeated
        // option is just such a word, hence 1 and 0 for that case.
        words >> first >> second;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(second, c.second) << c.name;
    }
    std::istringstream names = checkArguments(std::vector<std::string>{"--extermination-shot", "deck2", "lair"},
                                              "--extermination-shot");
    std::string a, b;
    names >> a >> b;
    // The bar between the two words shows where one ended, so a wrong split cannot pass.
    EXPECT_EQ(a + "|" + b, "deck2|lair");
}

TEST(LevelFiles, ALevelNumberFindsTheFirstMatchingFileInByteOrder) {
    fixtures::TempRoot root;
    // The files are made in an order that does not put the expected one first. Level 111 has three
    // candidates: SECT11 sorts before SECT21, and within SECT11 the capital L of the file name
    // sorts before the small d of "deeper".
    for (const char* file : {"GameData/PS1/CD/SECT21/L111LEV.MAP", "GameData/PS1/CD/SECT11/L111LEV.MAP",
                             "GameData/PS1/CD/SECT11/deeper/L111LEV.MAP", "GameData/PS1/CD/SECT12/l121LEV.MAP",
                             "GameData/PS1/CD/SECT12/L121LEV.MAP.bak", "GameData/L131LEV.MAP"}) {
        root.writeText(file, "x");
    }
    const std::filesystem::path disc = root.path() / "GameData" / "PS1" / "CD";
    EXPECT_EQ(findLevelFileByNumber(root.path(), "111"), disc / "SECT11" / "L111LEV.MAP");
    // A lower-case first letter or a further suffix after .MAP is no match, so 121 finds nothing.
    EXPECT_EQ(findLevelFileByNumber(root.path(), "121"), std::filesystem::path()) << "the name is exact";
    EXPECT_EQ(findLevelFileByNumber(root.path(), "131"), std::filesystem::path()) << "only below the disc folder";
    EXPECT_EQ(findLevelFileByNumber(root.path(), ""), std::filesystem::path());
    // A root that does not exist gives the empty path as well, not an exception, so callers have
    // one result to test for.
    EXPECT_EQ(findLevelFileByNumber(root.path() / "nowhere", "111"), std::filesystem::path());
}

TEST(DisplayArrays, AnInstallReplacesTheWholeArray) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    fixtures::StartedScene started(root);
    Scene& scene = *started.scene;
    const std::vector<RenderVertex> vertices(4);
    const std::vector<DisplayFace> faces(4);
    installDisplayVertices(scene, vertices);
    // The second call tells replacing from appending: after two installs of four elements the
    // array must hold 4, not 8. Installing an empty list afterwards must clear it.
    installDisplayVertices(scene, vertices);
    installDisplayFaces(scene, faces);
    installDisplayFaces(scene, faces);
    EXPECT_EQ(scene.displayVertices.size(), 4u);
    EXPECT_EQ(scene.displayFaces.size(), 4u);
    installDisplayVertices(scene, {});
    installDisplayFaces(scene, {});
    EXPECT_TRUE(scene.displayVertices.empty());
    EXPECT_TRUE(scene.displayFaces.empty());
}

TEST(Preview, IsA3080054ByteTopDownBmpWithTheExactHeader) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root);
    fixtures::StartedScene started(root);
    // A composer is the one service set here, and the capture cannot do without it, as the end of
    // the test shows.
    CheckServices services{.composer = std::make_shared<FrameComposer>()};
    const CheckRun run{.scene = *started.scene, .services = services};
    const std::filesystem::path path = root.path() / "preview.bmp";
    // The old file has 4,000,000 bytes, more than the new one, so writing over it without cutting
    // it short would leave a tail and fail the size check.
    root.writeText("preview.bmp", std::string(4000000, 'x'));  // an older, larger file is replaced
    capturePreview(run, path);

    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    // The size is the 54-byte header plus 1100 * 700 pixels of 4 bytes, 3,080,000. The check is
    // fatal because the header comparison below reads 54 bytes without testing that they are
    // there.
    ASSERT_EQ(bytes.size(), 3080054u);
    const std::array<std::uint8_t, 54> header = {
        'B',  'M',  0x76, 0xFF, 0x2E, 0x00,  // file size 3,080,054
        0,    0,    0,    0,                 // reserved
        54,   0,    0,    0,                 // pixels at 54
        40,   0,    0,    0,                 // info header size
        0x4C, 0x04, 0,    0,                 // width 1100
        0x44, 0xFD, 0xFF, 0xFF,              // height -700: rows top first
        1,    0,    32,   0,                 // planes, bits per pixel
        0,    0,    0,    0,    0, 0, 0, 0,  // no compression, image size 0
        0,    0,    0,    0,    0, 0, 0, 0,  // pixels per metre
        0,    0,    0,    0,    0, 0, 0, 0,  // colours used, important colours
    };
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    // Pixels start at byte 54, so their fourth bytes are 57, 61 and so on. The loop stops at the
    // first wrong one instead of reporting up to 770,000 failures.
    for (std::size_t at = 54 + 3; at < bytes.size(); at += 4) {
        if (bytes[at] != 0) {
            ADD_FAILURE() << "the fourth byte of a pixel carries no colour: byte " << at;
            break;
        }
    }

    CheckServices none;
    EXPECT_THROW(capturePreview(CheckRun{.scene = *started.scene, .services = none}, path), std::runtime_error);
}

}  // namespace
}  // namespace morvath::checks
