/*
 * Checks two lookups that scan a table of key and value lines for a level code: one yields a music
 * track number, the other the path of a sound bank. Both take the first usable line in table order
 * and pass over unusable values for the level, so line order matters in the cases. Finding nothing
 * is not an error: the result is -1 for a track and an empty string for a bank.
 */
#include "world/assets/level_tables.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/level_tables.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using testing::errorOf;
using Lines = fixtures::LevelTableLines;

// The cases place the usable range at 2 to 99: 1 and 100 are skipped, 2 and 99 are returned.
// Skipping moves on to the next line, but a value that is no number stops the scan even on another
// level's line, so the 12 after "x" is not reached.
TEST(LevelMusicTrack, SkipsTracksOutsideTheRange) {
    struct Case {
        const char* name;
        Lines table;
        int track;
    } cases[] = {
        {"track 1 skipped, a later 12 returned", {{"111", "1"}, {"112", "5"}, {"111", "12"}}, 12},
        {"track 100 skipped", {{"111", "100"}}, -1},
        {"track 100 skipped, a later 99 returned", {{"111", "100"}, {"111", "99"}}, 99},
        {"a non-number ends the search", {{"112", "x"}, {"111", "12"}}, -1},
        {"the first usable line wins", {{"111", "2"}, {"111", "30"}}, 2},
        // Every caller passes the three-character level code, so that is the table's key.
        {"keyed by the level code: L111 does not name level 111", {{"L111", "7"}}, -1},
        {"names compare exactly", {{"1110", "8"}, {"11", "9"}}, -1},
        {"negative tracks are skipped", {{"111", "-5"}, {"111", "40"}}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        fixtures::writeLevelMusicTable(root, c.table);
        EXPECT_EQ(levelMusicTrack(root.path(), "111"), c.track);
    }
    fixtures::TempRoot empty;
    EXPECT_EQ(levelMusicTrack(empty.path(), "111"), -1) << "missing table";
}

// The bank is looked up on disk under GameData/PS1/CD, but the returned path stays relative to
// that folder, as the table spells it. The first row names an existing bank under level 112, so a
// lookup that ignored the key would still find a file; asking for 113 rules that out.
TEST(LevelSoundBankPath, FindsTheFirstListedBankThatExists) {
    fixtures::TempRoot root;
    root.write("GameData/PS1/CD/SECT11/L111SFX.BIN", fixtures::Bytes{1});
    fixtures::writeLevelSfxTable(root, {{"112", "SECT11/L111SFX.BIN"},
                                        {"111", "SECT11/MISSING.BIN"},
                                        {"111", "SECT11/L111SFX.BIN"}});
    EXPECT_EQ(levelSoundBankPath(root.path(), "111"), "SECT11/L111SFX.BIN") << "a pair whose bank is missing is skipped";
    EXPECT_EQ(levelSoundBankPath(root.path(), "113"), "");
    fixtures::TempRoot empty;
    EXPECT_EQ(levelSoundBankPath(empty.path(), "111"), "");
}

TEST(LevelSoundBankPath, ABankTheFileSystemCannotLookUpIsSkipped) {
    fixtures::TempRoot root;
    root.write("GameData/PS1/CD/SECT11/L111SFX.BIN", fixtures::Bytes{1});
    // A name too long for the file system, and a path through a file: neither can exist.
    fixtures::writeLevelSfxTable(root, {{"111", "SECT11/" + std::string(5000, 'A') + ".BIN"},
                                        {"111", "SECT11/L111SFX.BIN/L111SFX.BIN"},
                                        {"111", "SECT11/L111SFX.BIN"}});
    std::string bank;
    // A file system query can fail with an error instead of answering "no such file"; the lookup
    // has to treat both alike and go on to the third line.
    EXPECT_EQ(errorOf([&] { bank = levelSoundBankPath(root.path(), "111"); }), "(no error)");
    EXPECT_EQ(bank, "SECT11/L111SFX.BIN");
}

TEST(LevelSoundBankPath, SkipsPathsThatLeaveTheDiscFolderWithoutThrowing) {
    fixtures::TempRoot root;
    // Files that exist outside GameData/PS1/CD, which a crafted table could otherwise name.
    const auto outside = root.write("secret.bin", fixtures::Bytes{1});
    root.write("GameData/PS1/secret.bin", fixtures::Bytes{1});
    root.write("GameData/PS1/CD/SECT11/L111SFX.BIN", fixtures::Bytes{1});
    // Paths are judged after their parent steps are resolved from GameData/PS1/CD.
    // "SECT11/../../../../secret.bin" enters one folder and climbs four, ending at the root, where
    // a real secret.bin lies; "SECT11/../../secret.bin" ends in GameData/PS1, where another lies.
    // Both files exist so that an empty result comes from the folder rule and not from a missing
    // file.
    struct Case {
        const char* name;
        std::string bank;
        std::string found;
    } cases[] = {
        {"absolute path", outside.string(), ""},
        {"parent folders", "../../../secret.bin", ""},
        {"a parent step inside the path", "SECT11/../../../../secret.bin", ""},
        {"one folder above the disc folder", "SECT11/../../secret.bin", ""},
        {"the disc folder itself", "SECT11/..", ""},
        {"a plain relative path", "SECT11/L111SFX.BIN", "SECT11/L111SFX.BIN"},
        {"parent steps that stay inside", "SECT11/../SECT11/L111SFX.BIN", "SECT11/../SECT11/L111SFX.BIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeLevelSfxTable(root, {{"111", c.bank}});
        // A marker that differs from the empty result, so a lookup that returned "" can be told
        // from one that threw before the assignment.
        std::string bank = "unchanged";
        EXPECT_EQ(errorOf([&] { bank = levelSoundBankPath(root.path(), "111"); }), "(no error)");
        EXPECT_EQ(bank, c.found);
    }
    // One bad importer line does not hide a later valid pair for the same level.
    fixtures::writeLevelSfxTable(root, {{"111", outside.string()}, {"111", "../secret.bin"}, {"111", "SECT11/L111SFX.BIN"}});
    EXPECT_EQ(levelSoundBankPath(root.path(), "111"), "SECT11/L111SFX.BIN");
    fixtures::writeLevelSfxTable(root, {{"112", "/etc/passwd"}, {"111", "SECT11/L111SFX.BIN"}});
    EXPECT_EQ(levelSoundBankPath(root.path(), "111"), "SECT11/L111SFX.BIN") << "other levels' lines are not judged";
}

}  // namespace
}  // namespace morvath
