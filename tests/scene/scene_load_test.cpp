/*
 * Drives Scene::load, and the ticks, hooks and music that depend on it, against a generated game
 * installation in a temporary folder. Most tests share a fixture: they change files or Scene
 * fields, set levelPath, call load and read the Scene's own state afterwards. The order matters,
 * because a load sees only what was set or written before it, and the level lists are built once
 * and then kept. Many tests load 111 first so that a later load has old state to replace or leave
 * behind. Tests that read the session log build their own Scene, since the fixture's has an empty
 * platform.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/mission_image.h"
#include "fixtures/queen_lair.h"
#include "fixtures/sound_installation.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_award.h"
#include "platform/audio/scripted_audio_device.h"
#include "scene/scene.h"

namespace morvath {
namespace {

using testing::errorOf;

// The Scene keeps pointers to the doubles and a callback into this fixture, so it is declared last
// and destroyed first. The constructor writes the installation before any Scene can read it.
class SceneLoad : public ::testing::Test {
protected:
    SceneLoad() {
        fixtures::writeGameData(root);
        scene = makeScene();
    }
    // Each Scene made here shares the same installation, doubles and engine counter. A test that
    // makes several sees their calls mixed in one log, and none of them may outlive the fixture.
    std::unique_ptr<Scene> makeScene() {
        SceneServices services{&render, &menus, &modes, [this] {
                                   ++enginesMade;
                                   return std::make_unique<KelvarinAudio>(
                                       std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                               }};
        auto s = std::make_unique<Scene>(ScenePlatform{}, services);
        // load finds the installation through root, so it has to be set before the first load.
        s->root = root.path();
        return s;
    }
    std::filesystem::path level(const std::string& code) { return fixtures::gameLevelPath(root, code); }
    // With exact false a lighting variant is redirected to the map it varies, and load rewrites
    // levelPath; with exact true the named file itself is loaded.
    void loadLevel(const std::string& code, bool exact = false) {
        scene->levelPath = level(code);
        scene->load(exact);
    }
    // Reads the texture file next to the level without going through the Scene, which gives a
    // separate result to compare levelTextures with.
    TextureSet texturesOf(const std::string& code) {
        TextureSet set;
        set.load(level(code).parent_path() / (code + "GFX.BIN"), -1);
        return set;
    }

    fixtures::TempRoot root;
    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    // Counts engines over all Scenes from makeScene, not per Scene.
    int enginesMade = 0;
    std::unique_ptr<Scene> scene;
};

// One Scene takes all the loads in turn, so each also has to replace everything the one before
// left.
TEST_F(SceneLoad, LoadsEveryLevelOfTheInstallation) {
    for (const std::string& code : fixtures::kGameLevelCodes) {
        SCOPED_TRACE(code);
        // The code expected below is the requested one in both modes, even where a variant is
        // redirected to another map.
        for (const bool exact : {false, true}) {
            loadLevel(code, exact);
            ASSERT_NE(scene->enemies, nullptr);
            // The first level holds the nineteen the checks count; the others the base's four.
            EXPECT_EQ(scene->enemies->activeEnemyList().size(), code == "111" ? 19u : 4u) << "the placements spawn at the start";
            EXPECT_GT(scene->enemies->decodedSpriteFrames, 0) << "their first frames decode";
            EXPECT_EQ(scene->grid.width, 16);
            EXPECT_EQ(scene->mission.levelCode, code);
            EXPECT_FALSE(scene->levelTextures.images.empty());
            EXPECT_FALSE(scene->propModels.empty());
            EXPECT_FALSE(scene->pickupModels.empty());
            // The loot kept for the start of the level has to match what the player carries once
            // the load has finished.
            EXPECT_EQ(scene->levelStartLoot, scene->carriedLoot());
            EXPECT_EQ(scene->image().read32(original::layout::kLevelDefinitionOffset), original::layout::kLevelDefinition);
        }
    }
    EXPECT_EQ(scene->installedLevels.size(), fixtures::disc::kLevelFiles);
    // Built in the order of kGameLevelCodes, so the comparison checks the order of the playable
    // list as well as its contents.
    std::vector<std::filesystem::path> playable;
    for (const std::string& code : fixtures::kGameLevelCodes) {
        if (code != "114" && code != "115") playable.push_back(level(code));
    }
    EXPECT_EQ(scene->playableLevels, playable) << "the lighting variants 114 and 115 are not playable levels";
}

// Separates what follows the map file from what follows the requested code. The inexact load of
// 114 takes path, textures and list position from 113, but mission, music and sounds from 114.
TEST_F(SceneLoad, LightingVariantsPlayTheMapOf113WithTheMissionMusicAndSoundsOfTheirOwnCode) {
    loadLevel("114", false);
    EXPECT_EQ(scene->levelPath, level("113"));
    EXPECT_NE(scene->lightingVariants.enabled, 0);
    EXPECT_EQ(scene->levelTextures.images, texturesOf("113").images);
    EXPECT_EQ(scene->mission.levelCode, "114");
    EXPECT_EQ(scene->levelMusic, fixtures::gameLevelTrack("114")) << "the music of 114";
    EXPECT_EQ(scene->audio->musicTrack(), fixtures::gameLevelTrack("114"));
    EXPECT_EQ(fixtures::bankEntryOf(scene->audio->mixer->slots.at(41)), (fixtures::BankEntry{114, 0}))
        << "the level sounds of 114";
    EXPECT_EQ(scene->levelIndex, 2) << "the position of L113 in the installed list (after L111 and L112)";

    // The exact load stays on the file of 114, one place after 113 in the list: index 3 instead of
    // 2. The sound slot holds the same entry as before, because the sounds follow the code in both
    // modes.
    loadLevel("114", true);
    EXPECT_EQ(scene->levelPath, level("114"));
    EXPECT_EQ(scene->lightingVariants.enabled, 0);
    EXPECT_EQ(scene->levelTextures.images, texturesOf("114").images);
    EXPECT_EQ(scene->mission.levelCode, "114");
    EXPECT_EQ(fixtures::bankEntryOf(scene->audio->mixer->slots.at(41)), (fixtures::BankEntry{114, 0}));
    EXPECT_EQ(scene->levelIndex, 3);

    // Textures are looked up beside the level file, so the copy needs its 111GFX.BIN in the same
    // folder for the load to get through.
    scene->levelPath = root.path() / "elsewhere" / "L111LEV.MAP";
    std::filesystem::create_directories(scene->levelPath.parent_path());
    std::filesystem::copy_file(level("111"), scene->levelPath);
    std::filesystem::copy_file(level("111").parent_path() / "111GFX.BIN", scene->levelPath.parent_path() / "111GFX.BIN");
    scene->load(false);
    EXPECT_EQ(scene->levelIndex, 0) << "a level outside the installed list";
}

// Keeps the raw engine pointer from the first load: the same address and a count of 1 after the
// second load show that the engine was reused.
TEST_F(SceneLoad, TheAudioEngineIsMadeOnceAndItsCueHookInstalledAtEveryLoad) {
    loadLevel("111");
    KelvarinAudio* engine = scene->audio.get();
    ASSERT_NE(engine, nullptr);
    // Cleared by hand, so that a hook found after the next load can only have been installed by
    // that load.
    scene->audio->cueHook = nullptr;
    loadLevel("122");
    EXPECT_EQ(scene->audio.get(), engine);
    EXPECT_EQ(enginesMade, 1);
    ASSERT_TRUE(scene->audio->cueHook);
    // While recording, the hook adds a cue to replayCues for a played sound; one playSound call
    // must give exactly one.
    scene->replayRecording = true;
    scene->audio->playSound(4, 1.0f, 0.0f);
    EXPECT_EQ(scene->replayCues.size(), 1u);
}

// Without a listed track the load falls back to a table of the image that nothing fills: the
// fallback stays harmless (track 0, no music) and a level outside the missions (361) gets none.
TEST_F(SceneLoad, TheMusicFallbackOfUnlistedLevelsPlaysNothing) {
    std::filesystem::remove(root.path() / "GameData/PS1/level_music.txt");
    loadLevel("111");
    EXPECT_EQ(scene->levelMusic, 0);
    EXPECT_FALSE(scene->audio->hasMusic());
    loadLevel("361", true);
    EXPECT_EQ(scene->levelMusic, -1);
    EXPECT_FALSE(scene->audio->hasMusic());
}

// At stage 0 the height depends on the map code: 960 for 111 and 112, 1376 for 113 and 122. At the
// later stages tried here it is 1920 whichever map is named. doorHeight takes the code as an
// argument, so no level has to be loaded.
TEST_F(SceneLoad, DoorHeightsFollowTheMapCodeAndExtermination) {
    struct Case {
        const char* code;
        std::uint32_t stage;
        int height;
    } cases[] = {{"111", 0, 960}, {"112", 0, 960}, {"122", 0, 1376}, {"113", 0, 1376}, {"111", 1, 1920}, {"122", 3, 1920}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " stage " + std::to_string(c.stage));
        scene->exterminationStage = c.stage;
        EXPECT_EQ(scene->doorHeight(c.code), c.height);
    }
    // The load passes the stage on to the menu as a flag, so the stage must be set first.
    scene->exterminationStage = 1;
    loadLevel("122");
    EXPECT_TRUE(scene->menu.exterminationActive);
}

// Compares the loot at the level start between loads: armed with the cheat, plain without it.
// Survival and co-op loads must give plain even though the cheat is still switched on.
TEST_F(SceneLoad, TheAllWeaponsCheatArmsTheCampaignOnly) {
    scene->menu.weaponsGranted = true;
    loadLevel("111");
    // A copy, because the loads below overwrite levelStartLoot.
    const auto armed = scene->levelStartLoot;
    for (std::uint32_t w = 0; w < 5; ++w) EXPECT_TRUE(scene->weapons.ownsWeapon(w)) << w;
    // The second load starts without the weapons granted in the first, so the cheat's effect does
    // not carry over from one load to the next.
    scene->menu.weaponsGranted = false;
    loadLevel("111");
    const auto plain = scene->levelStartLoot;
    EXPECT_NE(armed, plain) << "the campaign load gives every weapon";

    // What the cheat gives: every weapon with 100 and 10, as five pickups on a fresh level.
    scene->levelPath = level("111");
    scene->load(false);
    // Pickups 0 to 4 are the same five numbers that ownsWeapon was asked about above.
    for (std::uint16_t w = 0; w < 5; ++w) original::givePickup(scene->image(), w, 100, 10);
    scene->resetCarriedLoot();
    EXPECT_EQ(scene->carriedLoot(), armed);

    scene->menu.weaponsGranted = true;
    scene->survival.runActive = true;
    // The run's map has to be the level being loaded; a load of any other level ends the run, and
    // the cheat would then apply as in the campaign.
    scene->survival.pack.mapPath = level("111");
    loadLevel("111");
    EXPECT_EQ(scene->levelStartLoot, plain) << "not during a Survival run";
    EXPECT_FALSE(scene->weapons.ownsWeapon(1));
    // Ends the run, so that in the next load only the co-op flag can hold the cheat back.
    scene->survival = SurvivalState{};
    scene->coopSessionActive = true;
    loadLevel("111");
    EXPECT_EQ(scene->levelStartLoot, plain) << "not in a co-op game";
}

// The run survives a load as long as the level is the pack's own map. The first two loads keep it,
// and the third asks for 122 and ends it.
TEST_F(SceneLoad, SurvivalRunsKeepTheirSkullsAndPackAndDisarmTheSpawnEntries) {
    scene->survival.runActive = true;
    scene->survival.skullMask = skullBit(Skull::OneLife);
    scene->survival.pack.mode = "survival";
    scene->survival.pack.lives = 3;
    scene->survival.pack.mapPath = level("111");
    // A leftover from an earlier play of the map; the load has to set it back to 0.
    scene->survival.wave = 7;
    loadLevel("111");
    EXPECT_TRUE(scene->survival.runActive);
    EXPECT_TRUE(scene->survival.runFlag);
    EXPECT_EQ(scene->survival.wave, 0u);
    EXPECT_TRUE(scene->survival.setupPending);
    // The skull wins over the pack's 3 lives. With the mask cleared below, the same pack gives 3
    // again.
    EXPECT_EQ(scene->survival.lives, 1) << "the one-life skull (bit 10) leaves one life";
    EXPECT_EQ(scene->enemies->skullMask, skullBit(Skull::OneLife));
    EXPECT_TRUE(modes.calls.empty());

    scene->survival.skullMask = 0;
    loadLevel("111");
    EXPECT_EQ(scene->survival.lives, 3);

    // 122 is not pack.mapPath, so the load drops the run, records it in the history as Quit and
    // gives the new enemies an empty skull mask.
    loadLevel("122");
    EXPECT_FALSE(scene->survival.runActive) << "another level leaves the run";
    EXPECT_EQ(modes.calls, fixtures::CallLog{"appendSurvivalHistory Quit"});
    EXPECT_EQ(scene->enemies->skullMask, 0u);
}

// The failure table: what each failing step leaves behind, and that the Scene loads again.
TEST_F(SceneLoad, AFailedLoadLeavesTheDocumentedStateAndTheSceneLoadsAgain) {
    const auto disc = root.discFolder();
    struct Case {
        const char* name;
        // Runs after a good load of 111, so the failing load has a complete level to replace.
        // mendIt must put the files back exactly, because the later cases use the same
        // installation.
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        std::string level;
        // Empty where any error will do; a text must match in full.
        std::string error;
        bool enemiesAfter;   // an enemy component after the failure
        bool newGeometry;    // the failing level's grid
    };
    // The returned closures hold their own copy of the path, since the paths passed in are
    // temporaries that are gone by the time a case runs.
    auto hide = [&](const std::filesystem::path& p) { return [p] { std::filesystem::rename(p, p.string() + ".away"); }; };
    auto restore = [&](const std::filesystem::path& p) { return [p] { std::filesystem::rename(p.string() + ".away", p); }; };
    // 8 cells wide against the 16 of level 111, so grid.width alone tells whose geometry is in
    // place after a failure.
    const fixtures::LevelBuilder small = fixtures::gameLevel("122", {.levelSide = 8});
    // The two flags show how far the load came. Up to step 14 the old enemies and the old grid
    // remain (true, false); at steps 18 and 19 the new grid is in and the old enemies are gone
    // (false, true); from step 38 the new enemies exist as well (true, true).
    Case cases[] = {
        {"fonts (step 7)", hide(disc / "GFX/FONT1GFX.BND"), restore(disc / "GFX/FONT1GFX.BND"), "122", "", true, false},
        {"disc executable (step 13)", hide(disc / "QRZT_408.15"), restore(disc / "QRZT_408.15"), "122", "", true, false},
        {"unreadable level file (step 12)",
         [&] { root.write(level("122").lexically_relative(root.path()), fixtures::Bytes(32, 0)); },
         [&] { fixtures::writeGameLevel(root, "122", small); }, "122", "", true, false},
        {"level map (step 14)", [&] { fixtures::writeGameLevel(root, "122", fixtures::LevelBuilder().size(128, 1)); },
         [&] { fixtures::writeGameLevel(root, "122", small); }, "122",
         "Level dimensions/counts exceed exploration harness limits", true, false},
        {"damaged briefing still of the mission (step 18)",
         [&] {
             // The extra parentheses run the closure at once: the real still is moved aside before
             // three bytes take its name. The mend renames it back over the damaged one.
             hide(root.path() / "GameData/PS1/Decoded/COLONY.rgba")();
             root.write("GameData/PS1/Decoded/COLONY.rgba", fixtures::Bytes{'R', 'G', 'B'});
         },
         restore(root.path() / "GameData/PS1/Decoded/COLONY.rgba"), "122", "Invalid decoded PS1 still", false, true},
        {"texture file (step 19)", hide(level("122").parent_path() / "122GFX.BIN"),
         restore(level("122").parent_path() / "122GFX.BIN"), "122", "", false, true},
        {"prop models (step 38)", hide(disc / "GFX/OBJ3D.BND"), restore(disc / "GFX/OBJ3D.BND"), "122", "", true, true},
        {"pickup models (step 42)", hide(disc / "GFX/PICKMOD.BND"), restore(disc / "GFX/PICKMOD.BND"), "122", "", true, true},
    };
    fixtures::writeGameLevel(root, "122", small);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Scene for each case, so that nothing a failure leaves in memory reaches the next
        // one.
        auto failing = makeScene();
        failing->replayRecording = true;
        failing->levelPath = level("111");
        failing->load(false);
        EXPECT_TRUE(failing->levelLoaded);
        // Puts a cue in the list, so that finding it empty later shows the failing load cleared
        // it.
        failing->replayCues.push_back({});
        failing->banner = {50, L"old"};
        c.breakIt();
        failing->levelPath = level(c.level);
        const std::string error = errorOf([&] { failing->load(false); });
        EXPECT_NE(error, "(no error)");
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_TRUE(failing->replayCues.empty()) << "the replay is finished before anything can fail";
        EXPECT_FALSE(failing->levelLoaded) << "the half-built level is marked as such";
        EXPECT_EQ(failing->enemies != nullptr, c.enemiesAfter);
        EXPECT_EQ(failing->grid.width, c.newGeometry ? 8 : 16);
        // An active run on the failed level makes the rules step go through Survival as well, also
        // in the rows where enemies is null.
        failing->survival.runActive = true;
        failing->survival.pack.mapPath = failing->levelPath;
        EXPECT_EQ(errorOf([&] { failing->tickRules(); }), "(no error)") << "the rules step needs no enemy component";
        const std::string tickError = errorOf([&] { failing->tick(0.0, 0.0, false); });
        EXPECT_EQ(tickError, "(no error)") << "a failed Scene can be ticked";
        failing->survival = SurvivalState{};
        // Only the prop and pickup model rows have both flags set; their load came far enough to
        // install the light hook.
        if (c.enemiesAfter && c.newGeometry) {
            EXPECT_TRUE(failing->logic.lightCommandHook) << "the hooks of the steps before the failure are in";
        }
        // Mended before the reload, which reads the same installation as the load that failed.
        c.mendIt();
        failing->levelPath = level("111");
        EXPECT_EQ(errorOf([&] { failing->load(false); }), "(no error)") << "the Scene loads again";
        EXPECT_NE(failing->enemies, nullptr);
        EXPECT_TRUE(failing->levelLoaded);
    }
}

// The level lists are built at the first load: a missing disc folder fails before anything of a
// level is touched, and the lists stay empty for the next load to build.
TEST_F(SceneLoad, AMissingDiscFolderFailsAtTheLevelListsAfterTheReplayIsFinished) {
    fixtures::TempRoot empty;
    scene->root = empty.path();
    scene->levelPath = empty.path() / "GameData/PS1/CD/SECT11/L111LEV.MAP";
    scene->replayCues.push_back({});
    EXPECT_NE(errorOf([&] { scene->load(false); }), "(no error)");
    EXPECT_TRUE(scene->replayCues.empty());
    EXPECT_TRUE(scene->installedLevels.empty());
    EXPECT_EQ(scene->enemies, nullptr);
    // The log holds this one call and nothing else, so the load stopped before it asked the
    // renderer for anything more.
    EXPECT_EQ(render.calls, fixtures::CallLog{"clearTextureCache"}) << "GPU textures are dropped first";
    // With the root put right, the same Scene builds its lists on this load and finds every level
    // file.
    scene->root = root.path();
    loadLevel("111");
    EXPECT_EQ(scene->installedLevels.size(), fixtures::disc::kLevelFiles);
}

// A Queen's-lair run whose lair file is missing fails after the level geometry and the player
// start, with no enemy component.
TEST_F(SceneLoad, AMissingLairFailsWithNoEnemyComponent) {
    loadLevel("111");
    scene->survival.runActive = true;
    scene->survival.pack.mode = "queens-revenge";
    scene->survival.pack.queen = true;
    // Matches levelPath below, otherwise the load would end the run and never look for the lair.
    scene->survival.pack.mapPath = level("122");
    scene->levelPath = level("122");
    EXPECT_NE(errorOf([&] { scene->load(false); }), "(no error)");
    EXPECT_EQ(scene->enemies, nullptr);
    EXPECT_EQ(scene->mission.levelCode, "122");
    // The run is still active after the failure, so writing the file is enough for the second
    // attempt to load the lair.
    root.write("GameData/PS1/CD/SECT11/QUEENSAC.MAP", fixtures::queenLair().levelFile());
    scene->load(false);
    EXPECT_NE(scene->enemies, nullptr);
    EXPECT_TRUE(scene->enemies->queensRevengeRun);
    EXPECT_FALSE(scene->eggSacFaces.empty());
}

// The start at column 2, row 2 is inside the 5 by 5 grid, yet the load rejects it. A width of 5
// instead of 16 shows that the new geometry was already in place.
TEST_F(SceneLoad, AStartlessLevelFailsAfterItsGeometryWithNoEnemyComponent) {
    loadLevel("111");
    fixtures::writeGameLevel(root, "122", fixtures::LevelBuilder().size(5, 5, 'X').start(2, 2));
    scene->levelPath = level("122");
    EXPECT_EQ(errorOf([&] { scene->load(false); }), "No valid player start in level");
    EXPECT_EQ(scene->enemies, nullptr);
    EXPECT_EQ(scene->grid.width, 5);
    loadLevel("111");
    EXPECT_NE(scene->enemies, nullptr);
}

// The check applies at stage 4 and looks at the second placement. The middle case has two
// placements, so their number alone does not satisfy it.
TEST_F(SceneLoad, TheExterminationFinaleNeedsTheQueenAsSecondPlacement) {
    struct Case {
        const char* name;
        fixtures::LevelBuilder level;
        std::string error;
    } cases[] = {
        {"one placement", fixtures::gameLevel("122", {.placements = 1}), "Extermination finale needs a Queen spawn"},
        {"second placement not the Queen",
         fixtures::LevelBuilder(fixtures::gameLevel("122", {.placements = 0})).spawn({.kind = 7, .column = 2, .row = 2}).spawn({.kind = 6, .column = 3, .row = 3}),
         "Extermination finale needs a Queen spawn"},
        {"the Queen second", fixtures::gameLevel("122"), "(no error)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeGameLevel(root, "122", c.level);
        // Loaded at stage 0, which gives the Scene an enemy component that the failing load then
        // has to drop.
        loadLevel("111");
        scene->exterminationStage = 4;
        scene->levelPath = level("122");
        EXPECT_EQ(errorOf([&] { scene->load(false); }), c.error);
        EXPECT_EQ(scene->enemies != nullptr, c.error == "(no error)");
        EXPECT_NE(scene->audio, nullptr) << "the audio engine and sounds are loaded before the check";
        // Back to stage 0 before the reload, so that it runs as an ordinary campaign load and the
        // next case starts from the same state.
        scene->exterminationStage = 0;
        loadLevel("111");
        EXPECT_NE(scene->enemies, nullptr);
    }
}

// An entry outside the 16 by 16 grid would mark a cell of the next row; it is skipped, and the
// load names it once in the session log. The level's other placements spawn as before.
TEST_F(SceneLoad, ASpawnEntryOutsideTheGridIsSkippedAndNamedInTheSessionLog) {
    std::vector<std::string> lines;
    ScenePlatform platform;
    // Set before the platform is moved into the Scene. The callback writes to lines, which is
    // declared earlier and so outlives the Scene.
    platform.sessionLine = [&lines](std::string_view line) { lines.emplace_back(line); };
    // The empty last service means no engine can be made; the load has to work without audio.
    Scene logged(std::move(platform), SceneServices{&render, &menus, &modes, {}});
    logged.root = root.path();
    // The base level brings four placements, entries 0 to 3, so the two added here are entries 4
    // and 5 in the log.
    fixtures::writeGameLevel(root, "122",
                             fixtures::LevelBuilder(fixtures::gameLevel("122"))
                                 .spawn({.kind = 6, .column = 16, .row = 2, .strength = 3})
                                 .spawn({.kind = 6, .column = 3, .row = 16, .strength = 3}));
    logged.levelPath = level("122");
    logged.load(false);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "L122LEV.MAP: spawn entry 4 (column 16, row 2) lies outside the 16 by 16 grid and is skipped",
                         "L122LEV.MAP: spawn entry 5 (column 3, row 16) lies outside the 16 by 16 grid and is skipped",
                     }));
    std::vector<std::uint8_t> entries;
    for (const std::uint32_t enemy : logged.enemies->activeEnemyList()) {
        entries.push_back(original::EnemyRecord(logged.image(), enemy).spawnEntry());
    }
    // Sorted because the test is about which entries spawned, not about their order in the active
    // list.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    const original::GridCell nextRow = original::readGridCell(logged.image(), original::ImageGrid(logged.image()).cellAddress(0, 3));
    // 6 is the kind of both skipped entries, so finding it here would mean that the first one had
    // spilled over into row 3.
    EXPECT_NE(nextRow.occupant, 6) << "the cell the entry would have marked";
}

// What a disc import gives: no decoded stills and no level tables. The level loads, its brief
// stands on black with one line in the session log, and its music is the track the load chose,
// also when the menu has been open in between.
TEST_F(SceneLoad, AnImportedDiscWithoutStillsOrTablesLoadsAndKeepsTheLoadsTrackAfterTheMenu) {
    std::filesystem::remove_all(root.path() / "GameData/PS1/Decoded");
    std::filesystem::remove(root.path() / "GameData/PS1/level_music.txt");
    std::filesystem::remove(root.path() / "GameData/PS1/level_sfx.txt");
    std::filesystem::remove(root.path() / "GameData/PS1/Music/track02.wav");  // an import without the title theme
    std::vector<std::string> lines;
    ScenePlatform platform;
    platform.sessionLine = [&lines](std::string_view line) { lines.emplace_back(line); };
    // Built by hand instead of through makeScene, because the platform needs a sessionLine
    // callback.
    Scene imported(std::move(platform), SceneServices{&render, &menus, &modes, [] {
                                                          return std::make_unique<KelvarinAudio>(
                                                              std::make_unique<plat::ScriptedAudioDevice>(
                                                                  plat::AudioDeviceScript{}));
                                                      }});
    imported.root = root.path();
    imported.levelPath = level("111");
    imported.load(false);
    EXPECT_TRUE(imported.levelLoaded);
    EXPECT_TRUE(imported.mission.still.pixels.empty());
    imported.levelPath = level("122");
    imported.load(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"Briefing picture GameData/PS1/Decoded/COLONY.rgba is not installed: "
                                               "the mission brief is shown on black"}))
        << "named once, not at every level that shows it";

    // The track the load chose plays after the main menu, whatever the table says now.
    fixtures::SoundInstallation(root).musicTrack(7).write();
    // 7 is a track now installed, 0 stands for no music. Setting levelMusic by hand takes the
    // place of a load that chose it.
    for (const std::int32_t chosen : {7, 0}) {
        SCOPED_TRACE(chosen);
        imported.levelMusic = chosen;
        imported.menu.menuOpen = true;
        imported.updateMusic();
        // The menu's track file was removed above, so opening the menu leaves track 0; closing it
        // has to bring back levelMusic.
        EXPECT_EQ(imported.audio->musicTrack(), 0) << "no track 2 installed";
        imported.menu.menuOpen = false;
        imported.updateMusic();
        EXPECT_EQ(imported.audio->musicTrack(), chosen);
    }
}

// UP leads from SECT11 back to the disc folder, where a walk without memory would go round without
// end. LINKED is a second way into SECT12 and would list its levels twice. Both links must exist
// before the first load, which builds the list.
TEST_F(SceneLoad, TheLevelWalkEndsOnALinkBackToAParentFolder) {
    std::filesystem::create_directory_symlink("..", root.discFolder() / "SECT11" / "UP");
    std::filesystem::create_directory_symlink(root.discFolder() / "SECT12", root.discFolder() / "LINKED");
    loadLevel("111");
    EXPECT_EQ(scene->installedLevels.size(), fixtures::disc::kLevelFiles) << "each folder is walked once, through a link or not";
    EXPECT_NE(scene->enemies, nullptr);
}

TEST_F(SceneLoad, HooksAreInstalledInEveryComponent) {
    loadLevel("111");
    EXPECT_TRUE(scene->enemies->soundAtObjectHook);
    EXPECT_TRUE(scene->enemies->dropItemHook);
    EXPECT_TRUE(scene->enemies->explosionHook);
    EXPECT_TRUE(scene->levelObjects.textureHook);
    EXPECT_TRUE(scene->logic.lightCommandHook);
    EXPECT_TRUE(scene->pickups.soundHook);
    // The enemy component's action hook runs a level chain, whose commands step the texture
    // group and the light through the logic's own hooks.
    ASSERT_FALSE(scene->levelLights.lights.empty());
    // Read before the hook runs, since the check below is on the change and not on a fixed value.
    const auto lightState = scene->levelLights.lights[0].state;
    // One call has to reach both targets: the first texture group ends in state 3 and the first
    // light moves on by 2.
    scene->enemies->actionHook(0);
    EXPECT_EQ(scene->textureAnimationGroups[0].state, 3);
    EXPECT_EQ(scene->levelLights.lights[0].state, lightState + 2);
    scene->enemies->messageHook(L"HELLO");
    EXPECT_EQ(scene->banner.text, L"HELLO");
    EXPECT_EQ(scene->banner.countdown, 90u);
    ASSERT_FALSE(scene->textureAnimationGroups.empty());
    // Close to the limit, so that the step wraps: 250 + 10 = 260, which is 4 after passing 255.
    scene->textureAnimationGroups[0].state = 250;
    scene->textureAnimationGroups[0].limit = 255;
    scene->levelObjects.textureHook(10, 0);
    EXPECT_EQ(scene->textureAnimationGroups[0].state, 4) << "destroyed objects step groups as the logic does";
}

// A bad address in level data that only a tick reads is reported with the level's name.
TEST_F(SceneLoad, ATickErrorNamesTheLevel) {
    loadLevel("122");
    // Written after the load, which therefore succeeds; the tick is the first to follow the
    // address.
    scene->image().write32(original::layout::kPickupActiveHead, 0x7FFFF0);
    const std::string error = errorOf([&] { scene->tick(0.0, 0.0, false); });
    // rfind with position 0 can match only at the start of the text, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(error.rfind("Level L122LEV.MAP: ", 0), 0u) << error;
}

// The benchmark's level: the largest grid, faces on every inside cell, full pools.
TEST(SceneLoadFullSize, TheLargestLevelLoadsWithFullPools) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root, fixtures::kFullSizeGameData);
    Scene scene;
    scene.root = root.path();
    scene.levelPath = fixtures::gameLevelPath(root, "122");
    scene.load(false);
    EXPECT_EQ(scene.gridCells.size(), 127u * 127u);
    // 127 cells a side less the border on both sides leaves 125, so 125 * 125 = 15625 faces, of
    // which 15624 are displayed.
    EXPECT_EQ(scene.displayFaces.size(), 125u * 125u - 1) << "the last face is never linked";
    EXPECT_EQ(scene.pickups.activePickups().size(), 128u);
    EXPECT_EQ(scene.enemies->activeEnemyList().size(), 128u);
    EXPECT_EQ(scene.levelTextures.images.size(), 16u);
}

}  // namespace
}  // namespace morvath
