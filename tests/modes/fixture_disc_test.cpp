// The fixture disc walked as the self-checks walk an imported disc: its level files, tables,
// movies, stills and mode folders have the real disc's counts and names, and its first levels
// hold the records the fixture levels and the day-one checks rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fixtures/extermination_deck.h"
#include "fixtures/fixture_disc.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "modes/level_pack.h"
#include "modes/mode_selection.h"
#include "platform/audio/scripted_audio_device.h"
#include "render/movie_player.h"
#include "scene/scene.h"
#include "world/assets/decoded_still.h"
#include "world/assets/level_tables.h"
#include "world/lighting/level_lights.h"

namespace morvath {
namespace {

namespace fs = std::filesystem;

// One installation for the whole suite: writing it is the slow part.
class FixtureDisc : public ::testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test. The tests share the folder, so
    // whatever one of them wrote there would be seen by those that run after it.
    static void SetUpTestSuite() {
        root_ = new fixtures::TempRoot;
        fixtures::writeGameData(*root_, fixtures::kPlayableGameData);
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    static fs::path root() { return root_->path(); }
    static fs::path disc() { return root_->discFolder(); }

    // Loads one level with recording doubles for the services and a scripted audio device. The
    // scene keeps pointers to the fixture's members, so it must not outlive the test that asked
    // for it.
    std::unique_ptr<Scene> loadedScene(const std::string& code, bool exact = false) {
        SceneServices services{&render_, &menus_, &modes_, [] {
                                   return std::make_unique<KelvarinAudio>(
                                       std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                               }};
        auto scene = std::make_unique<Scene>(ScenePlatform{}, services);
        // load takes no path, so the root and the level must be set before the call.
        scene->root = root();
        scene->levelPath = fixtures::gameLevelPath(*root_, code);
        scene->load(exact);
        return scene;
    }

    // The pairs of a level table as the disc presentation check reads them: two fields a line
    // until one does not parse.
    template <typename Value>
    static std::vector<std::pair<std::string, Value>> tableEntries(const std::string& file) {
        // A missing file leaves the stream failed and the list empty, which the callers notice by
        // comparing the number of entries.
        std::ifstream in(root() / "GameData" / "PS1" / file);
        std::vector<std::pair<std::string, Value>> entries;
        std::string name;
        // The type of Value decides where reading stops: for unsigned, a word in the second column
        // ends the list, and the pairs before it are kept.
        Value value{};
        while (in >> name >> value) entries.emplace_back(name, value);
        return entries;
    }

    // Static because GoogleTest builds a new fixture object for each test, while the installation
    // has to last for the whole suite.
    static fixtures::TempRoot* root_;
    fixtures::RecordingRenderServices render_;
    fixtures::RecordingMenuScreens menus_;
    fixtures::RecordingGameModes modes_;
};

fixtures::TempRoot* FixtureDisc::root_ = nullptr;

TEST_F(FixtureDisc, ThirtySixLevelFilesInSectionFoldersCarryTheirLights) {
    // Two maps with the same stem in different folders count once here, so a duplicated name makes
    // the total fall short.
    std::set<std::string> stems;
    for (const auto& entry : fs::recursive_directory_iterator(disc())) {
        if (entry.path().extension() != ".MAP") continue;
        // The presentation check loads each map through its immediate folder's name below the disc.
        const fs::path path = disc() / entry.path().parent_path().filename() / entry.path().filename();
        LevelLights lights;
        lights.load(path, root(), -1);
        EXPECT_TRUE(lights.active) << path;
        EXPECT_GT(lights.totalFaces, 0u) << path;
        stems.insert(entry.path().stem().string());
    }
    EXPECT_EQ(stems.size(), fixtures::disc::kLevelFiles);
    for (const char* expected : {"SECT11/L111LEV.MAP", "SECT11/L112LEV.MAP", "SECT11/L113LEV.MAP", "SECT11/L114LEV.MAP",
                                 "SECT11/L115LEV.MAP", "SECT11/L122LEV.MAP", "SECT11/L131LEV.MAP", "SECT12/L154LEV.MAP",
                                 "SECT12/L161LEV.MAP", "SECT12/L162LEV.MAP", "SECT21/L211LEV.MAP", "SECT21/L212LEV.MAP",
                                 "SECT21/L213LEV.MAP", "SECT31/L331LEV.MAP"}) {
        EXPECT_TRUE(fs::is_regular_file(disc() / expected)) << expected;
    }
}

TEST_F(FixtureDisc, TheFirstLevelListsThirtySixLevelsOfWhichThirtyFourAreNavigable) {
    // The level lists are members of the scene, so a level has to be loaded before they can be
    // counted.
    const auto scene = loadedScene("111");
    EXPECT_EQ(scene->installedLevels.size(), fixtures::disc::kLevelFiles);
    EXPECT_EQ(scene->playableLevels.size(), fixtures::disc::kNavigableLevels);
    for (const fs::path& level : scene->playableLevels) {
        // Together with the count above, these two names account for the whole difference between
        // 36 installed and 34 navigable levels.
        EXPECT_NE(level.stem(), "L114LEV");
        EXPECT_NE(level.stem(), "L115LEV");
    }
}

TEST_F(FixtureDisc, TheFirstLevelHasNineteenActiveEnemiesThreePanelsAndItsSounds) {
    const auto scene = loadedScene("111");
    EXPECT_EQ(scene->enemies->activeEnemyList().size(), 19u);
    EXPECT_EQ(scene->logic.panels.size(), 3u);
    // What the first-level fixture clears is there to clear.
    EXPECT_FALSE(scene->doors.doors.empty());
    EXPECT_FALSE(scene->logic.lifts.empty());
    EXPECT_FALSE(scene->displayFaces.empty());
    EXPECT_EQ(scene->audio->permanentSoundCount(), static_cast<std::int32_t>(fixtures::disc::kPermanentSounds));
    EXPECT_GT(scene->audio->levelSoundCount(), 0);
    EXPECT_EQ(scene->audio->musicTrack(), fixtures::disc::kFirstMissionTrack);
    // Missions count from zero, so level 111 is mission 0.
    EXPECT_EQ(scene->mission.missionIndex, 0u);
}

TEST_F(FixtureDisc, TheSecondLevelHoldsTheRecordsTheSingleSpawnFixtureClears) {
    const auto scene = loadedScene("112", true);
    // Eleven cells a side make the indexes 0 to 10 valid in both directions.
    EXPECT_GE(scene->grid.width, 11);
    EXPECT_GE(scene->grid.height, 11);
    EXPECT_FALSE(scene->doors.doors.empty());
    EXPECT_FALSE(scene->logic.lifts.empty());
    EXPECT_FALSE(scene->logic.panels.empty());
    EXPECT_FALSE(scene->enemies->activeEnemyList().empty());
}

TEST_F(FixtureDisc, TheMusicTableNamesThirtyFiveTracksThatExist) {
    const auto entries = tableEntries<unsigned>("level_music.txt");
    // A line that does not parse ends the reading early, so a damaged table shows up as too few
    // entries.
    EXPECT_EQ(entries.size(), fixtures::disc::kMissions);
    for (const auto& [level, track] : entries) {
        // The raw table is held against the game's own lookup, which has to find the same track
        // for the same level.
        EXPECT_EQ(levelMusicTrack(root(), level), static_cast<int>(track)) << level;
        // The longest result fits: 5 letters, at most 10 digits, 4 for ".wav" and the closing zero
        // make 20. Track 2 becomes track02.wav.
        char name[32];
        std::snprintf(name, sizeof name, "track%02u.wav", track);
        // file_size throws when the file does not exist, so a missing track fails the test as well
        // as one that is too short.
        EXPECT_GT(fs::file_size(root() / "GameData" / "PS1" / "Music" / name), 44u) << name;
    }
    EXPECT_GT(fs::file_size(root() / "GameData" / "PS1" / "Music" / "track02.wav"), 44u) << "the title theme";
}

TEST_F(FixtureDisc, TheSoundTableNamesThirtyFiveBanksThatExist) {
    const auto entries = tableEntries<std::string>("level_sfx.txt");
    EXPECT_EQ(entries.size(), fixtures::disc::kMissions);
    for (const auto& [level, bank] : entries) {
        // The bank is compared as the table spells it, relative to the disc folder; the next check
        // joins it to that folder to reach the file.
        EXPECT_EQ(levelSoundBankPath(root(), level), bank) << level;
        EXPECT_GT(fs::file_size(disc() / bank), 3928u) << bank;
    }
}

TEST_F(FixtureDisc, TheFourPresentationStillsAreAtTheConsolesSize) {
    for (const std::string name : {"COLONY", "PRISHOLD", "BONESHIP", "BACKDROP"}) {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        // An ASSERT, because the sizes below mean nothing after a failed read. It ends the test,
        // so the stills after a bad one are not looked at.
        ASSERT_TRUE(readDecodedStill(root(), name, width, height, pixels)) << name;
        EXPECT_EQ(width, 320u) << name;
        EXPECT_EQ(height, 240u) << name;
        // 320 x 240 = 76800, one 32-bit value for each pixel.
        EXPECT_EQ(pixels.size(), 76800u) << name;
    }
}

TEST_F(FixtureDisc, FifteenMoviesOpenAndTheIntroOutlastsThirtySeconds) {
    const fs::path movies = root() / "GameData" / "PS1" / "Movies";
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(movies)) {
        // The folder also holds sound files such as INTRO.pcm, which must not be opened or counted
        // as movies.
        if (entry.path().extension() != ".fmv") continue;
        MoviePlayer player;
        EXPECT_TRUE(player.open(entry.path())) << entry.path();
        // Half a second in, the picture has moved on (the movie check's first steps).
        EXPECT_NE(player.frameIndexAt(0.5), 0u) << entry.path();
        names.insert(entry.path().stem().string());
    }
    EXPECT_EQ(names.size(), fixtures::disc::kMovieCount);
    for (const char* queued : {"LEGAL", "KVZ", "TORVANE", "ZANTH", "INTRO", "S1_2", "S2_3", "GAMEOVER", "DEATH1", "DEATH2",
                               "DEATH3", "DEATH4", "DEATH5", "DEATH6"}) {
        EXPECT_TRUE(names.contains(queued)) << queued;
    }
    EXPECT_FALSE(fs::exists(movies / "ABSENT.fmv"));
    MoviePlayer intro;
    ASSERT_TRUE(intro.open(movies / "INTRO.fmv"));
    EXPECT_GT(intro.endTime(), 30.0) << "the previews show the intro 30 s in";
    // 400 blocks of 256 make 102400. With the division by 4 and a strict comparison, the file
    // needs at least 409604 bytes.
    EXPECT_GT(fs::file_size(movies / "INTRO.pcm") / 4, 102400u) << "the movie audio check renders 400 blocks";
}

TEST_F(FixtureDisc, TheCampaignsMissionsResolveToInstalledLevels) {
    const auto scene = loadedScene("111");
    // The lookup returns the end iterator when no installed level carries the code.
    for (const std::string& code : fixtures::disc::missionCodes()) {
        EXPECT_NE(installedLevelForMission(scene->installedLevels, code), scene->installedLevels.end()) << code;
    }
    // The bonus missions of the executable's table are the supply-drop levels; the next mission
    // after 122 is 131 (mission 4); the chapters end with 162, 263 and 391.
    const std::vector<std::string> bonus = {"113", "114", "115", "155", "242", "243", "352", "353"};
    // Paired with bonus by position, so both lists must keep the same length and order: 113 is
    // mission 2, 114 is mission 5, and so on to 353 at 30.
    const std::uint32_t bonusIndices[] = {2, 5, 7, 9, 16, 19, 27, 30};
    for (std::size_t i = 0; i < bonus.size(); ++i) {
        EXPECT_EQ(fixtures::disc::missionIndex(bonus[i]), static_cast<int>(bonusIndices[i])) << bonus[i];
    }
    // Indexes run on across the chapters: codes starting with 1 take 0 to 11, those with 2 take 12
    // to 21 and those with 3 take 22 to 34, which makes 12 + 10 + 13 = 35 missions.
    EXPECT_EQ(fixtures::disc::missionIndex("122"), 3);
    EXPECT_EQ(fixtures::disc::missionIndex("131"), 4);
    EXPECT_EQ(fixtures::disc::missionIndex("162"), 11);
    EXPECT_EQ(fixtures::disc::missionIndex("211"), 12);
    EXPECT_EQ(fixtures::disc::missionIndex("263"), 21);
    EXPECT_EQ(fixtures::disc::missionIndex("311"), 22);
    EXPECT_EQ(fixtures::disc::missionIndex("391"), 34);
    // A level outside the campaign has no index, and -1 says so; 0 would mean the first mission.
    EXPECT_EQ(fixtures::disc::missionIndex(fixtures::disc::kLevelWithoutSounds), -1);
}

TEST_F(FixtureDisc, EveryLevelLoadsAsTheLevelSweepsLoadIt) {
    auto scene = loadedScene("111");
    // A copy, because load works on the same scene that owns the list, and refilling it would
    // invalidate the iterators of the loop.
    const std::vector<fs::path> levels = scene->installedLevels;
    for (const fs::path& level : levels) {
        scene->levelPath = level;
        // One scene is loaded again and again, so a load also has to cope with what the level
        // before left in it. A throw is recorded and the loop goes on, so one bad level does not
        // hide the others.
        EXPECT_NO_THROW(scene->load(true)) << level;
        EXPECT_GT(scene->audio->levelSoundCount(), 0) << level;
    }
    // The level without a mission has no bank of its own (its level sounds come from the
    // creature banks every load adds).
    EXPECT_TRUE(levelSoundBankPath(root(), std::string(fixtures::disc::kLevelWithoutSounds)).empty());
}

TEST_F(FixtureDisc, TheModeFoldersAreThereWithTheirFiles) {
    const std::vector<std::pair<std::string, std::wstring>> arenas = {
        {"SURVIVAL", L"Colony Hive"}, {"SURVIVAL2", L"Foundry Lair"}, {"SURVIVAL3", L"Derelict Lair"}};
    for (const auto& [folder, name] : arenas) {
        LevelPack pack;
        ASSERT_TRUE(loadLevelPack(root() / "GameData" / folder, pack)) << folder;
        EXPECT_EQ(pack.name, name);
    }
    // Decks are numbered from 1, as in the Extermination levels.
    for (std::uint32_t deck = 1; deck <= 4; ++deck) {
        const fs::path folder = fixtures::deck::folder(*root_, deck);
        for (const char* file : {"objectives.txt", "props.txt", "stitch.txt", "parts.bin"}) {
            EXPECT_TRUE(fs::is_regular_file(folder / file)) << folder / file;
        }
        // An empty path is the answer when the folder has no level map.
        EXPECT_FALSE(findLevelMap(folder, "L").empty()) << folder;
    }
}

}  // namespace
}  // namespace morvath
