/*
 * Arena packs are tested in their parts: reading key=value lines over a set of defaults, checking
 * the cells against the grid size, and choosing the map file in the folder. The read helper runs
 * only the text part, so odd input can be examined without a folder and without validation.
 * loadLevelPack runs all of it on a folder in a temporary root. Tables of named cases drive most
 * tests, and SCOPED_TRACE names the case that failed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/arena_folder.h"
#include "fixtures/temp_root.h"
#include "modes/level_pack.h"

namespace morvath {
namespace {

// A 12 by 9 grid, a start inside it, and a door at 5,0 with the single spawn cell 5:1. Other tests
// append lines to this text, so it has to stay valid by itself.
constexpr const char* kSmallestArena = "size=12,9\nstart=2,3\ndoor=5,0,0,1,5:1\n";

// Nothing is validated here, so a text without a size or a door still gives a pack, with defaults
// for what it does not mention.
LevelPack read(const std::string& text) {
    LevelPack pack;
    readLevelPackText(text, pack);
    return pack;
}

TEST(LevelPack, ASizeAStartAndOneDoorBesideAMapLoadWithTheDefaults) {
    fixtures::TempRoot root;
    const auto folder = fixtures::writeArenaFolder(root, "GameData/SURVIVAL", kSmallestArena);
    LevelPack pack;
    pack.lives = 1;  // the reader starts from the defaults, not from what the pack held
    ASSERT_TRUE(loadLevelPack(folder, pack));
    EXPECT_EQ(pack.name, L"Survival");
    EXPECT_EQ(pack.mode, "survival");
    EXPECT_EQ(pack.roster, "campaign");
    EXPECT_EQ(pack.lives, 5);
    EXPECT_EQ(pack.waves, 10);
    EXPECT_EQ(pack.weapons, std::vector<std::int32_t>{0});
    EXPECT_FALSE(pack.queen);
    EXPECT_EQ(pack.size, (ArenaSize{12, 9}));
    EXPECT_EQ(pack.start, (ArenaCell{2, 3}));
    EXPECT_EQ(pack.doors, (std::vector<ArenaDoor>{{5, 0, 0, 1, {{5, 1}}}}));
    // Called without a list of files, the helper puts this map beside the text.
    EXPECT_EQ(pack.mapPath, folder / "L111LEV.MAP");
    EXPECT_TRUE(pack.isNotExterminate());
    EXPECT_FALSE(pack.isQueensRevenge());
}

TEST(LevelPack, LivesAndWavesAreClampedAsUnsignedNumbers) {
    struct Case {
        // Each value goes to both keys. 0 and "abc" leave the defaults 5 and 10, and 31 stays as
        // lives but is cut to 30 waves. -3 turns into a huge unsigned number, so it ends at the
        // upper limits 99 and 30, not at the defaults.
        const char* value;
        std::int32_t lives;
        std::int32_t waves;
    } cases[] = {
        {"0", 5, 10},   {"1", 1, 1},    {"29", 29, 29}, {"31", 31, 30},   {"98", 98, 30},
        {"99", 99, 30}, {"250", 99, 30}, {"-3", 99, 30}, {"abc", 5, 10},  {"99999999999", 99, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const LevelPack pack = read(std::string("lives=") + c.value + "\nwaves=" + c.value + "\n");
        EXPECT_EQ(pack.lives, c.lives);
        EXPECT_EQ(pack.waves, c.waves);
    }
}

TEST(LevelPack, LinesKeysAndValuesReadAsTheFormatSays) {
    struct Case {
        const char* name;
        const char* text;
        // Looks only at the fields its text is about.
        std::function<void(const LevelPack&)> check;
    } cases[] = {
        {"Windows line ends read like line feeds", "size=12,9\r\nname=Hive\r\nwaves=7",
         [](const LevelPack& p) {
             EXPECT_EQ(p.size, (ArenaSize{12, 9}));
             EXPECT_EQ(p.name, L"Hive");
             EXPECT_EQ(p.waves, 7) << "a last line without a line end counts";
         }},
        {"a blank before '=' makes another key; keys are case-sensitive", "lives =7\nLives=8\nlives 9",
         [](const LevelPack& p) { EXPECT_EQ(p.lives, 5); }},
        {"a later line overrides an earlier one", "lives=3\nlives=4\nammo=1:1\nammo=2:2",
         [](const LevelPack& p) {
             EXPECT_EQ(p.lives, 4);
             // A repeated list key replaces the whole list, unlike door lines, which add up: 1:1
             // is gone.
             EXPECT_EQ(p.ammo, (std::vector<ArenaCell>{{2, 2}}));
         }},
        {"door lines append; three commas add nothing; a fourth adds a door without cells",
         "door=1,2,-1,0,3:4\ndoor=4,4,0,1\ndoor=4,4,0,1,",
         [](const LevelPack& p) {
             // The second line stops after three commas and gives no door. The third has a fourth
             // comma with nothing behind it and gives a door with no cells, which reading accepts
             // and validation refuses.
             EXPECT_EQ(p.doors, (std::vector<ArenaDoor>{{1, 2, -1, 0, {{3, 4}}}, {4, 4, 0, 1, {}}}));
         }},
        {"cell lists skip empty items and items without ':'", "ammo=3:4;;7;8:\nhealth=;\nsupply=1:2:3;x:y",
         [](const LevelPack& p) {
             // Of "3:4;;7;8:" the empty item and the 7 are dropped, while "8:" counts because it
             // has a colon; its missing second number reads as 0.
             EXPECT_EQ(p.ammo, (std::vector<ArenaCell>{{3, 4}, {8, 0}}));
             EXPECT_TRUE(p.health.empty());
             // In "1:2:3" the second number ends at the next colon, giving 1,2. "x:y" has a colon
             // but no digits, so it becomes 0,0 and is not skipped.
             EXPECT_EQ(p.supply, (std::vector<ArenaCell>{{1, 2}, {0, 0}}));
         }},
        {"numbers are read like atoi", "lives= +7x\nwaves=-0\nstart=3\nsize=\t12 , 9",
         [](const LevelPack& p) {
             EXPECT_EQ(p.lives, 7);
             // -0 is 0, and a 0 leaves the default.
             EXPECT_EQ(p.waves, 10);
             EXPECT_EQ(p.start, (ArenaCell{3, 0})) << "no comma: the second number is 0";
             EXPECT_EQ(p.size, (ArenaSize{12, 9}));
         }},
        {"weapons empty the list, then take every non-empty item", "weapons=1,,3, 4,",
         [](const LevelPack& p) { EXPECT_EQ(p.weapons, (std::vector<std::int32_t>{1, 3, 4})); }},
        {"an empty weapons value leaves no weapon", "weapons=",
         [](const LevelPack& p) { EXPECT_TRUE(p.weapons.empty()); }},
        {"words are kept as written, each name byte one character",
         "mode=queens-revenge\nroster=xbox\nname=Caf\xe9 \xc3\xa9\nqueen=2\nreserve_ammo=1:1",
         [](const LevelPack& p) {
             EXPECT_TRUE(p.isQueensRevenge());
             EXPECT_EQ(p.roster, "xbox");
             // The name is not decoded as UTF-8: the byte e9 becomes U+00E9, and the pair c3 a9
             // becomes two characters, not one.
             EXPECT_EQ(p.name, L"Caf\u00e9 \u00c3\u00a9");
             EXPECT_TRUE(p.queen);
             EXPECT_EQ(p.reserveAmmo, (std::vector<ArenaCell>{{1, 1}}));
         }},
        {"a mode differing in case or by a trailing blank is another mode", "mode=Queens-Revenge\n",
         [](const LevelPack& p) { EXPECT_FALSE(p.isQueensRevenge()); }},
        {"\"exterminate\" with a trailing blank is another mode", "mode=exterminate \n",
         [](const LevelPack& p) { EXPECT_TRUE(p.isNotExterminate()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(read(c.text));
    }
}

TEST(LevelPack, ValidationRefusesEveryCellOutsideTheMapAndAWrongDoorCount) {
    std::string manyDoors;
    // 33 equal lines, one above the limit. The case with 32 doors cuts off the first line at its
    // newline. Doors on the same cell are accepted.
    for (int i = 0; i < 33; ++i) manyDoors += "door=5,0,0,1,5:1\n";
    struct Case {
        const char* name;
        // Where the size is the point, start and door are moved to fit it, so that the size alone
        // decides: a width of 2 comes with the start at 1,1 and the door in column 1. Cells count
        // from zero, so 11:8 is the last one of a 12 by 9 grid and 12 is already outside.
        std::string text;
        bool valid;
    } cases[] = {
        {"the smallest arena", kSmallestArena, true},
        {"the largest grid", "size=127,127\nstart=126,126\ndoor=126,0,0,1,126:1\n", true},
        {"a side of 2", "size=2,9\nstart=1,1\ndoor=1,0,0,1,1:1\n", false},
        {"a side of 128", "size=128,9\nstart=2,3\ndoor=5,0,0,1,5:1\n", false},
        {"no size", "start=0,0\ndoor=0,0,0,1,0:1\n", false},
        {"the start one column out", "size=12,9\nstart=12,3\ndoor=5,0,0,1,5:1\n", false},
        {"a negative start", "size=12,9\nstart=-1,3\ndoor=5,0,0,1,5:1\n", false},
        {"no door", "size=12,9\nstart=2,3\n", false},
        {"32 doors", manyDoors.substr(manyDoors.find('\n') + 1) + "size=12,9\nstart=2,3\n", true},
        {"33 doors", manyDoors + "size=12,9\nstart=2,3\n", false},
        {"exterminate without doors", "mode=exterminate\nsize=12,9\nstart=2,3\n", true},
        {"a door outside", "size=12,9\nstart=2,3\ndoor=5,9,0,1,5:1\n", false},
        {"a spawn cell outside", "size=12,9\nstart=2,3\ndoor=5,0,0,1,5:1;5:-1\n", false},
        {"a door without spawn cells", "size=12,9\nstart=2,3\ndoor=4,4,0,1,\n", false},
        {"an ammo cell outside", std::string(kSmallestArena) + "ammo=12,0\nammo=12:0\n", false},
        {"a supply cell outside", std::string(kSmallestArena) + "supply=0:9\n", false},
        {"a health cell outside", std::string(kSmallestArena) + "health=-1:0\n", false},
        {"a reserve ammo cell outside", std::string(kSmallestArena) + "reserve_ammo=0:0;0:99\n", false},
        {"cells inside", std::string(kSmallestArena) + "ammo=11:8\nsupply=0:0\nhealth=1:1\nreserve_ammo=2:2\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case keeps the files of one case out of the next.
        fixtures::TempRoot root;
        LevelPack pack;
        EXPECT_EQ(loadLevelPack(fixtures::writeArenaFolder(root, "arena", c.text), pack), c.valid);
    }

    fixtures::TempRoot root;
    LevelPack pack;
    EXPECT_FALSE(loadLevelPack(root.path() / "missing", pack)) << "no level.txt";
    // The empty file list leaves out the map. The text is valid, so the missing map is the only
    // cause for refusal.
    const auto mapless = fixtures::writeArenaFolder(root, "mapless", "name=Mapless\n" + std::string(kSmallestArena), {});
    EXPECT_FALSE(loadLevelPack(mapless, pack)) << "no level map";
    EXPECT_EQ(pack.name, L"Mapless") << "a refused pack keeps what was read";
    EXPECT_TRUE(pack.mapPath.empty());
}

TEST(LevelPack, TheMapIsTheFirstNameOfTheFormInByteOrder) {
    struct Case {
        const char* name;
        // A matching name has 11 characters: L or l, any three characters, then LEV.MAP in upper
        // case. In byte order an upper-case L comes before a lower-case one, so of l050, L222 and
        // L111 the last wins, although 050 is the lowest number.
        std::vector<std::string> files;
        const char* map;  // empty: none
    } cases[] = {
        {"upper-case L", {"L111LEV.MAP"}, "L111LEV.MAP"},
        {"lower-case l", {"l111LEV.MAP"}, "l111LEV.MAP"},
        {"any three characters", {"L_x1LEV.MAP"}, "L_x1LEV.MAP"},
        {"a lower-case suffix", {"L111lev.MAP"}, ""},
        {"a 12-character name", {"L1111LEV.MAP"}, ""},
        {"another first letter", {"M111LEV.MAP", "level.MAP"}, ""},
        {"several: the first in byte order", {"l050LEV.MAP", "L222LEV.MAP", "L111LEV.MAP"}, "L111LEV.MAP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        const auto folder = fixtures::writeArenaFolder(root, "arena", kSmallestArena, c.files);
        // An empty string in the table stands for no map, for which the search returns an empty
        // path.
        const std::filesystem::path expected = *c.map ? folder / c.map : std::filesystem::path();
        EXPECT_EQ(findLevelPackMap(folder), expected);
        LevelPack pack;
        EXPECT_EQ(loadLevelPack(folder, pack), *c.map != '\0');
        EXPECT_EQ(pack.mapPath, expected);
    }
}

TEST(LevelPack, CellListsInsideMapReadsCoordinatesAsUnsigned) {
    LevelPack pack;
    // Only the size is set. Its last cell is 3,2, which the corner case uses for a door and for a
    // spawn cell.
    pack.size = {4, 3};
    struct Case {
        const char* name;
        std::vector<ArenaDoor> doors;
        bool inside;
    } cases[] = {
        {"no doors", {}, true},
        {"corner cells", {{0, 0, 0, 1, {{3, 2}}}, {3, 2, 1, 0, {{0, 0}}}}, true},
        {"a door at the width", {{4, 0, 0, 1, {{0, 0}}}}, false},
        {"a negative spawn row", {{0, 0, 0, 1, {{0, -1}}}}, false},
        {"a door without cells after a good one", {{0, 0, 0, 1, {{0, 0}}}, {1, 1, 0, 1, {}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list passes here, although loadLevelPack refuses a pack without doors unless
        // its mode is exterminate; that rule lies outside this check. A -1 read as unsigned is
        // larger than any side, so comparing with the size refuses it too.
        EXPECT_EQ(cellListsInsideMap(c.doors, pack), c.inside);
    }
}

}  // namespace
}  // namespace morvath
