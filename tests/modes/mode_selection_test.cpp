/*
 * Checks how a Scene's state picks the game mode and how the chosen mode is started again.
 * selectedMode looks at the Extermination stage first, then at the Survival state, and falls back
 * to the campaign. startSelectedMode follows the same choice: Extermination and Survival go to the
 * game modes service, while the campaign finds the installed level of its mission code and loads
 * that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "campaign_scene.h"
#include "modes/mode_selection.h"
#include "original/player/carried_loot.h"

namespace morvath {
namespace {

// Survival counts as selected while a run is active or the pack still names a map; the pack's mode
// string then has to match exactly, letter case included, for DirovRavoder.
TEST(ModeSelection, TheModeFollowsTheExterminationLevelThenTheSurvivalState) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> state;
        GameMode mode;
    } cases[] = {
        {"nothing set: the campaign", [](Scene&) {}, GameMode::Campaign},
        {"a Survival run", [](Scene& s) { s.survival.runActive = true; }, GameMode::Survival},
        {"a finished run still holds its arena",
         [](Scene& s) { s.survival.pack.mapPath = "GameData/SURVIVAL/L111LEV.MAP"; }, GameMode::Survival},
        {"Dirov'i Ravoder",
         [](Scene& s) {
             s.survival.runActive = true;
             s.survival.pack.mode = "queens-revenge";
         },
         GameMode::DirovRavoder},
        {"a mode id in other letter case is plain Survival",
         [](Scene& s) {
             s.survival.runActive = true;
             s.survival.pack.mode = "Queens-revenge";
         },
         GameMode::Survival},
        {"Extermination before everything",
         [](Scene& s) {
             s.survival.runActive = true;
             s.exterminationStage = 3;
         },
         GameMode::Extermination},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.state(scene);
        EXPECT_EQ(selectedMode(scene), c.mode);
    }
}

TEST(ModeSelection, InstalledLevelForMissionTakesTheFirstExactStem) {
    const std::vector<std::filesystem::path> levels = {
        "CD/SECT11/l111LEV.MAP", "CD/SECT11/L1111LEV.MAP", "CD/SECT11/L111LEV.MAP", "CD/X/L111LEV.MAP", "CD/SECT12/L121lev.MAP",
    };
    // For "111", index 0 has a small l and index 1 a digit too many, so 2 is the first match and
    // the equal name at 3 is passed over. "121" finds nothing because its file ends in a small
    // lev.
    struct Case {
        const char* code;
        std::ptrdiff_t found;  // -1: none
    } cases[] = {{"111", 2}, {"1111", 1}, {"121", -1}, {"11", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto at = installedLevelForMission(levels, c.code);
        EXPECT_EQ(at == levels.end() ? -1 : at - levels.begin(), c.found);
    }
}

TEST(ModeSelection, SurvivalAndExterminationRestartThroughTheGameModes) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> state;
        const char* call;
    } cases[] = {
        {"Extermination level 2", [](Scene& s) { s.exterminationStage = 2; }, "loadExtermination 2"},
        {"Survival after its run ended",
         [](Scene& s) { s.survival.pack.mapPath = "GameData/SURVIVAL2/L121LEV.MAP"; }, "loadSurvivalArena 0"},
        {"Dirov'i Ravoder",
         [](Scene& s) {
             s.survival.runActive = true;
             s.survival.pack.mode = "queens-revenge";
         },
         "loadSurvivalArena 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the Scene because the services hold a plain pointer to it, so it has to
        // outlive the Scene.
        fixtures::RecordingGameModes modes;
        SceneServices services;
        services.gameModes = &modes;
        Scene scene(ScenePlatform{}, services);
        c.state(scene);
        startSelectedMode(scene);
        // Comparing the whole list also proves that there was just one call; for the arenas the
        // digit tells Dirov'i Ravoder (1) from plain Survival (0).
        EXPECT_EQ(modes.calls, std::vector<std::string>{c.call});

        Scene alone;
        c.state(alone);
        EXPECT_THROW(startSelectedMode(alone), std::logic_error) << "a Scene without game modes";
    }
}

TEST(ModeSelection, TheCampaignRestartsItsMissionWithTheLootTheLevelStartedWith) {
    CampaignScene campaign;
    Scene& scene = campaign.scene;
    campaign.load("122");
    // Copied before the loot is changed below, since the writes through CarriedLoot go into the
    // Scene's own image.
    const original::CarriedLootBlock startLoot = scene.levelStartLoot;
    const original::CarriedLoot loot(scene.image());
    loot.setHealth(12);
    loot.setFlags(loot.flags() | original::CarriedLootLayout::kOwnsShotgun);
    scene.mission.briefShowing = 0;
    scene.levelPath = campaign.level("111");  // the mission's code decides, not the path

    startSelectedMode(scene);
    EXPECT_EQ(scene.levelPath, campaign.level("122"));
    EXPECT_EQ(scene.mission.levelCode, "122");
    EXPECT_EQ(scene.carriedLoot(), startLoot) << "what was collected since the level start is lost";
    EXPECT_EQ(scene.player.health, original::CarriedLoot(scene.image()).health());
    EXPECT_EQ(scene.mission.briefShowing, 1) << "the brief shows again";
    EXPECT_TRUE(campaign.modes.calls.empty());

    // A mission whose level is not installed: the level path stays and its level loads again.
    scene.mission.levelCode = "134";
    scene.levelPath = campaign.level("111");
    startSelectedMode(scene);
    EXPECT_EQ(scene.levelPath, campaign.level("111"));
    // Here the level path decides, and loading it puts the code back to 111 from the 134 that has
    // no level.
    EXPECT_EQ(scene.mission.levelCode, "111");
}

}  // namespace
}  // namespace morvath
