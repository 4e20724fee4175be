/*
 * Checks the HUD's text in two ways: the functions that build a string are compared with literal
 * wording, and the functions that draw are compared pixel for pixel with a second canvas, painted
 * by hand through the same fonts. Each picture test sets the scene first, draws into the target,
 * then paints only what should appear, so an unwanted extra text fails as surely as a missing one.
 * Tests that need enemies or weapon data use the loaded rig, the rest the plain one. Tick counts
 * turn into seconds at 30 a second throughout.
 */
#include "frame/hud/hud_text.h"

#include <gtest/gtest.h>

#include "frame/hud/extermination_line.h"
#include "frame/hud/survival_line.h"
#include "hud_rig.h"
#include "original/enemies/enemy_record.h"
#include "original/player/carried_loot.h"

namespace morvath {
namespace {

using testing::expectSamePicture;
using testing::HudRig;
using testing::LoadedHudRig;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

TEST(HudText, AlarmShowsMinutesAndSecondsWithPartialSecondsRoundedUp) {
    struct Case {
        // 1921 ticks are 64.03 seconds, shown as 1:05, while exactly 1800 stay at 1:00. Rounding
        // up means that 0:00 does not appear while even one tick is left.
        std::int32_t ticks;
        const wchar_t* text;
    } cases[] = {
        {1921, L"ALARM 1:05"}, {1800, L"ALARM 1:00"}, {1, L"ALARM 0:01"},   {30, L"ALARM 0:01"},
        {31, L"ALARM 0:02"},   {1801, L"ALARM 1:01"}, {36000, L"ALARM 20:00"}, {299, L"ALARM 0:10"},
    };
    for (const Case& c : cases) EXPECT_EQ(alarmText(c.ticks), c.text) << c.ticks;
}

TEST(HudText, ATypedBannerKeepsOneScaleFromItsFirstCharacterToItsLast) {
    HudRig rig;
    Scene& scene = rig.scene;
    const std::wstring text = L"SHOTGUN SHELLS";
    scene.banner = {90, text};
    // The banner is typed out only while its text equals that of the front pickup message, whose
    // age then says how many characters show.
    scene.pickups.messages = {{text, static_cast<std::uint32_t>(text.size()), 0}};
    for (const int w : {1280, 200}) {  // roomy, and narrow enough that the width sets the scale
        SCOPED_TRACE(w);
        scene.pickups.messages.front().age = 0;
        // Taken at age 0, when only the cursor shows. Every later age must give exactly this
        // scale, or the line would change size while it is being typed.
        const double first = bannerScale(scene.panelFont, bannerText(scene), w, 720);
        // Twelve ages past the 14 characters cover both blink phases: the cursor is off at 15, on
        // from 16 to 19, off from 20 to 23 and on again from 24.
        for (std::uint32_t n = 0; n <= text.size() + 12; ++n) {
            scene.pickups.messages.front().age = n;
            const BannerText banner = bannerText(scene);
            EXPECT_EQ(bannerScale(scene.panelFont, banner, w, 720), first) << n;
            // Typed so far, with the cursor; once complete the cursor blinks every four ticks.
            const std::wstring typed = text.substr(0, std::min<std::size_t>(n, text.size()));
            const bool cursor = !((n & 4) != 0 && n > text.size());
            EXPECT_EQ(banner.shown, typed + (cursor ? L"*" : L"")) << n;
        }
        // The measured text is the whole message plus the cursor, fitted into the width less 24
        // pixels and capped at 3.
        const double expected = std::min(3.0, (w - 24.0) / scene.panelFont.textWidth(text + L"*", 1.0));
        EXPECT_EQ(first, expected);
    }
    // A banner that is not the front pickup message shows whole and is measured alone.
    scene.banner.text = L"Resumed gameplay";
    EXPECT_EQ(bannerText(scene).shown, L"Resumed gameplay");
    EXPECT_EQ(bannerText(scene).measured, L"Resumed gameplay");
    // With the pickup gone, the very text that was typed out above now shows at once and without a
    // cursor.
    scene.pickups.messages.clear();
    scene.banner.text = text;
    EXPECT_EQ(bannerText(scene).shown, text);
}

TEST(HudText, DeveloperStatusLineReadsThePlayerWeaponsAndEnemies) {
    LoadedHudRig rig;
    Scene& scene = rig.scene;
    scene.player.health = 73;
    const original::CarriedLoot loot(scene.image());
    loot.setArmour(12);
    loot.setBatteries(3);
    scene.enemies->enemyKills = 5;
    const std::vector<std::uint32_t> enemies = scene.enemies->activeEnemyList();
    ASSERT_EQ(enemies.size(), 19u) << "the first level's nineteen";
    // Only the health changes, so the live count drops from 19 to 18 while the kill count, a
    // separate number, stays at 5.
    original::EnemyRecord(scene.image(), enemies[1]).setHealth(0);
    scene.frameRate = 59.6;
    // The weapon's name and rounds are read from the scene, so the test does not depend on which
    // weapon the rig starts with.
    const std::wstring start = L"Health 73   Armor 12   " + scene.weapons.weaponName() + L" " +
                               std::to_wstring(scene.weapons.rounds);
    EXPECT_EQ(developerStatusLine(scene), start + L" / " + std::to_wstring(scene.weapons.spareClips()) +
                                              L" clips   Batteries 3   Kills 5   Live enemies 18   FPS 60");
    scene.weapons.reloadTicks = 4;
    // A negative rate must print as 0, whereas 59.6 above rounds to 60.
    scene.frameRate = -1.0;  // nothing measured yet
    EXPECT_EQ(developerStatusLine(scene), start + L" RELOADING / " + std::to_wstring(scene.weapons.spareClips()) +
                                              L" clips   Batteries 3   Kills 5   Live enemies 18   FPS 0");
}

// The banner, alarm and developer overlay of a campaign frame, placed by the layout's numbers.
TEST(HudText, ACampaignFrameAt720p) {
    HudRig rig;
    Scene& scene = rig.scene;
    scene.levelPath = "/game/GameData/PS1/CD/SECT11/L111LEV.MAP";
    scene.developerOverlay = true;
    scene.banner = {30, L"MEDIKIT"};
    scene.mission.countdown = 1921;
    Canvas target(1280, 720);
    drawHudTexts(target, scene);

    Canvas expected(1280, 720);
    const BitmapFont& large = scene.fontBundleFont;
    // The title takes the level's name from the path, without folders or extension.
    large.drawShadowedLine(expected, L"MORVATH - L111LEV", 12, 10, 0.8, kWhite);
    large.drawWrapped(expected,
                      L"WASD move   Mouse look / LMB fire   Q / wheel switch   1-5 select   E use   B objectives   "
                      L"PgUp/PgDn level   R restart   Esc pause",
                      {12, 32, 1268, 54}, 0.72, kWhite, false);
    large.drawShadowedLine(expected, developerStatusLine(scene), 12, 692, 0.72, kWhite);
    // At a height of 720 the alarm sits at 93 with scale 1.2; the visor test below has 62 and 0.8
    // at 480, the same proportions. The left margin of 12 and the one-pixel shadow do not grow.
    large.drawLine(expected, L"ALARM 1:05", 13, 94, 1.2, kBlack);
    large.drawLine(expected, L"ALARM 1:05", 12, 93, 1.2, kWhite);
    // No pickup message matches this banner, so it is measured without a cursor. 1256 is the width
    // of 1280 less 24.
    const double bannerScale = std::min(3.0, 1256.0 / scene.panelFont.textWidth(L"MEDIKIT", 1.0));
    scene.panelFont.drawShadowedLine(expected, L"MEDIKIT", 45, 168, bannerScale, Rgb::fromHex(0x33FF33));
    expectSamePicture(target, expected, "campaign");
}

TEST(HudText, BrokenVisorHidesTheGameplayTextsButKeepsTheAlarmAndTeamScore) {
    HudRig rig;
    Scene& scene = rig.scene;
    scene.coopSessionActive = true;
    scene.coopScore.score = 4250;
    scene.developerOverlay = true;
    scene.banner = {30, L"MEDIKIT"};
    scene.menu.achievements = {};
    scene.menu.achievements.toastText = L"First Blood";
    scene.menu.achievements.toastCountdown = 60;
    scene.mission.countdown = 61;
    SurvivalState& run = scene.survival;
    run.runActive = true;
    run.wave = 2;
    run.pack.waves = 10;
    run.lives = 3;
    // Everything set above would be drawn without this skull, so the expected picture holds just
    // the two texts that survive it.
    run.skullMask = skullBit(Skull::BrokenVisor);

    Canvas target(640, 480);
    drawHudTexts(target, scene);
    Canvas expected(640, 480);
    scene.fontBundleFont.drawLine(expected, L"ALARM 0:03", 13, 63, 0.8, kBlack);
    scene.fontBundleFont.drawLine(expected, L"ALARM 0:03", 12, 62, 0.8, kWhite);
    scene.panelFont.drawLine(expected, L"TEAM SCORE 4250", 13, 13, 1.0, kBlack);
    scene.panelFont.drawLine(expected, L"TEAM SCORE 4250", 12, 12, 1.0, Rgb::fromHex(0x50FF60));
    expectSamePicture(target, expected, "visor");

    // Without the skull every one of them shows.
    run.skullMask = 0;
    Canvas all(640, 480);
    drawHudTexts(all, scene);
    // The expected canvas already holds the alarm and the team score, so a differing pixel must
    // belong to a text the skull had hidden. One such pixel in the rectangle is enough; right and
    // bottom are exclusive.
    const auto drawnIn = [&](const Rect& r) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (all.pixel(x, y) != expected.pixel(x, y)) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(drawnIn({0, 0, 640, 30})) << "developer title";
    EXPECT_TRUE(drawnIn({106, 26, 533, 60})) << "achievement toast";
    EXPECT_TRUE(drawnIn({0, 100, 640, 150})) << "banner";
    EXPECT_TRUE(drawnIn({100, 62, 640, 80})) << "Survival line beyond the alarm";
}

TEST(HudText, TeamScoreShowsInACoopSessionUnlessAMenuOrTheBriefIsUp) {
    struct Case {
        const char* name;
        void (*set)(Scene&);
        bool shown;
    } cases[] = {
        {"co-op play", [](Scene&) {}, true},
        {"in photo mode", [](Scene& s) { s.photo.active = true; }, true},
        {"a menu open", [](Scene& s) { s.menu.menuOpen = true; }, false},
        {"the brief showing", [](Scene& s) { s.mission.briefShowing = 1; }, false},
        {"no session", [](Scene& s) { s.coopSessionActive = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudRig rig;
        Scene& scene = rig.scene;
        scene.coopSessionActive = true;
        scene.coopScore.score = 999999999;
        // Runs after the session is switched on, so that the last case can switch it off again.
        c.set(scene);
        Canvas target(1440, 1440);  // sigma 3
        drawHudTexts(target, scene);
        // Stays blank for the hidden cases, which therefore also prove that no other text is
        // drawn.
        Canvas expected(1440, 1440);
        if (c.shown) {
            scene.panelFont.drawLine(expected, L"TEAM SCORE 999999999", 15, 15, 3.0, kBlack);
            // The scale and the shadow's offset are 3 at this height, against 1 at 480, but the
            // text still starts at (12, 12).
            scene.panelFont.drawLine(expected, L"TEAM SCORE 999999999", 12, 12, 3.0, Rgb::fromHex(0x50FF60));
        }
        expectSamePicture(target, expected, std::string("team-score-") + c.name);
    }
}

TEST(HudText, PhotoModeLeavesOnlyTheAssessmentPanel) {
    HudRig rig;
    Scene& scene = rig.scene;
    scene.developerOverlay = true;
    scene.banner = {30, L"MEDIKIT"};
    // The overlay, banner and countdown would each draw a text in normal play. No co-op session is
    // started, because the team score stays up in photo mode.
    scene.mission.countdown = 100;
    scene.mission.name = L"Colony Deck";
    scene.mission.plainBriefing = L"Find the reactor.";
    scene.missionPassed = true;
    scene.photo.active = true;
    Canvas target(800, 600);
    drawHudTexts(target, scene);

    Canvas expected(800, 600);
    // The panel leaves a tenth of the width free on either side, and its text is inset by 20
    // pixels across and 16 down.
    expected.fillRect({80, 100, 720, 550}, Rgb{2, 12, 8});
    scene.fontBundleFont.drawWrapped(expected,
                                     L"MISSION ASSESSMENT\n\nColony Deck\n\nFind the reactor.\n\nEnter: mission assessment",
                                     {100, 116, 700, 550}, 600 / 700.0, kWhite, false);
    expectSamePicture(target, expected, "photo-assessment");
}

TEST(HudText, SurvivalLineTellsTheWaveOrTheRunsEnd) {
    SurvivalState run;
    run.runActive = true;
    run.pack.waves = 10;
    run.wave = 3;
    run.lives = 4;
    run.baseScore = 120;
    run.liveEnemies = 5;
    // A wave counts enemies still to spawn as well: 5 alive and 2 queued read as 7. An exterminate
    // arena counts the living only and reads 5.
    run.spawnQueue.resize(2);
    struct Case {
        const char* name;
        // Each case changes a copy of the run above. A countdown of 31 ticks reads as 2 seconds.
        // The three scoring skulls together turn the base score of 120 into 12000, while the fun
        // skull makes it 0 and marks it unscored.
        void (*set)(SurvivalState&);
        const wchar_t* text;
    } cases[] = {
        {"a wave under way", [](SurvivalState&) {}, L"WAVE 3/10   ENEMIES 7   LIVES 4   SCORE 120"},
        {"between waves", [](SurvivalState& r) { r.betweenWaveCountdown = 31; }, L"NEXT WAVE IN 2   LIVES 4   SCORE 120"},
        {"scoring skulls", [](SurvivalState& r) { r.skullMask = 1u << 4 | 1u << 16 | 1u; }, L"WAVE 3/10   ENEMIES 7   LIVES 4   SCORE 12000"},
        {"a fun skull", [](SurvivalState& r) { r.skullMask = 1u << 5; }, L"WAVE 3/10   ENEMIES 7   LIVES 4   SCORE 0 (UNSCORED)"},
        {"the hive cleared", [](SurvivalState& r) { r.runEnding = true; }, L"THE HIVE IS SILENT   LIVES 4   SCORE 120"},
        {"an exterminate arena", [](SurvivalState& r) { r.pack.mode = "exterminate"; }, L"ENEMIES LEFT 5   LIVES 4   SCORE 120"},
        {"an exterminate arena cleared", [](SurvivalState& r) {
             r.pack.mode = "exterminate";
             r.runEnding = true;
         }, L"ALL CLEAR   LIVES 4   SCORE 120"},
        {"set-up pending", [](SurvivalState& r) { r.setupPending = true; }, L""},
        {"no run", [](SurvivalState& r) { r.runActive = false; }, L""},
    };
    for (const Case& c : cases) {
        SurvivalState state = run;
        c.set(state);
        EXPECT_EQ(survivalLineText(state), c.text) << c.name;
    }
}

TEST(HudText, ExterminationObjectiveFollowsItsRulesInOrder) {
    struct Case {
        const char* name;
        std::uint32_t level;
        void (*set)(Scene&);
        // Null stands for the deck-clear line, which is filled in before the comparison because a
        // wide string cannot be built from a null pointer.
        const wchar_t* text;
    } cases[] = {
        {"creatures left", 1, [](Scene&) {}, L"CREATURES LEFT   18"},
        {"deck clear", 1, [](Scene& s) {
             for (const std::uint32_t e : s.enemies->activeEnemyList()) original::EnemyRecord(s.image(), e).setHealth(0);
         }, nullptr},
        {"level 4 without the autogun", 4, [](Scene&) {}, L"TAKE THE AUTOGUN - THEN KILL THE QUEEN"},
        {"level 4 with it", 4, [](Scene& s) { s.image().write8(658100, 64 | 4); }, L"KILL THE QUEEN"},
        {"tags in this area", 1, [](Scene& s) {
             // A tag is its cell, its kind and whether it has been taken. Cells 5 and 6 lie in
             // part 1 and cell 200 in part 2, so with one taken the line reads 1 / 2. In the later
             // cases the kind picks the hint: 9 is inside a crate, 0 in a box, 2 in the open.
             s.exterminationTags = {{5, 0, 1}, {6, 0, 0}, {200, 0, 0}};
             s.deckParts.assign(256, 1);
             s.deckParts[200] = 2;
         }, L"CREW ID TAGS   1 / 2"},
        {"tags with an elevator", 1, [](Scene& s) {
             s.exterminationTags = {{5, 0, 0}};
             s.exitElevatorCell = 100;
         }, L"CREW ID TAGS   0 / 1  (THIS AREA)"},
        {"the area's tags done", 1, [](Scene& s) {
             // The tag in part 2 is still out there, yet the player's own area is finished, so the
             // line points to the elevator.
             s.exterminationTags = {{5, 0, 1}, {200, 0, 0}};
             s.deckParts.assign(256, 1);
             s.deckParts[200] = 2;
         }, L"AREA TAGS RECOVERED - ON TO THE ELEVATOR"},
        {"at the elevator back", 2, [](Scene& s) {
             s.deckParts.assign(256, 2);
             // Rows are 16 cells long, so this is two columns and two rows away and still within
             // reach. The next case, three columns away in the same row, is not, so reach is not a
             // sum of steps.
             s.exitElevatorCell = static_cast<std::int32_t>(s.player.cellIndex + 2 + 2 * 16);
             s.exitElevatorName = L"THE HANGAR";
         }, L"FACE THE ELEVATOR WALL, USE: BACK TO THE HANGAR"},
        {"three cells from the elevator", 2, [](Scene& s) {
             s.deckParts.assign(256, 2);
             s.exitElevatorCell = static_cast<std::int32_t>(s.player.cellIndex + 3);
         }, L"CREATURES LEFT   18"},
        {"a locked panel", 2, [](Scene& s) {
             s.accessPanels = {{s.player.cellIndex + 1, 0}};
             s.logic.doorUnlocked.assign(2, false);
         }, L"USE: OPEN RELAY CONTROL"},
        {"a panel whose door is missing counts as locked", 1, [](Scene& s) {
             // Door 1 lies past the end of a one-entry list, so the lookup must check the size
             // before it reads.
             s.accessPanels = {{s.player.cellIndex + 1, 1}};
             s.logic.doorUnlocked.assign(1, true);
         }, L"USE: OPEN QUARANTINE LOCKERS"},
        {"an unlocked panel", 3, [](Scene& s) {
             // One row down is a direct neighbour and counts. The diagonal cell at +17 in the next
             // case does not, a tighter reach than the elevator's.
             s.accessPanels = {{s.player.cellIndex + 16, 0}};
             s.logic.doorUnlocked.assign(1, true);
         }, L"ACCESS GRANTED: DEPARTURE LOUNGE"},
        {"a panel two steps away", 1, [](Scene& s) { s.accessPanels = {{s.player.cellIndex + 17, 1}}; }, L"CREATURES LEFT   18"},
        {"a crate's tag", 1, [](Scene& s) { s.exterminationTags = {{s.player.cellIndex - 1, 9, 0}}; },
         L"CREW ID TAGS   0 / 1   ID TAG INSIDE: SHOOT THE CRATE OPEN"},
        {"a box's tag", 1, [](Scene& s) { s.exterminationTags = {{s.player.cellIndex, 0, 0}}; },
         L"CREW ID TAGS   0 / 1   USE: SEARCH BOX"},
        {"a tag in the open", 1, [](Scene& s) { s.exterminationTags = {{s.player.cellIndex, 2, 0}}; },
         L"CREW ID TAGS   0 / 1   USE: TAKE TAG"},
        {"the Queen alive", 4, [](Scene& s) { s.queenRecord = s.enemies->activeEnemyList()[1]; }, L"DEFEAT THE QUEEN"},
        {"the Queen dead", 4, [](Scene& s) {
             s.queenRecord = s.enemies->activeEnemyList()[1];
             // A dead Queen no longer sets the objective, so level 4 falls back to its autogun
             // line.
             original::EnemyRecord(s.image(), s.queenRecord).setHealth(0);
         }, L"TAKE THE AUTOGUN - THEN KILL THE QUEEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, because several write into the enemy records or the memory
        // image and would spoil the next one.
        LoadedHudRig rig;
        Scene& scene = rig.scene;
        scene.exterminationStage = c.level;
        c.set(scene);
        const std::wstring expected = c.text ? c.text : L"DECK CLEAR - TO THE EXIT ELEVATOR";
        EXPECT_EQ(exterminationObjective(scene), expected);
    }
}

TEST(HudText, SquadListShowsEachHandlerWithABarUnderTheObjective) {
    LoadedHudRig rig;
    Scene& scene = rig.scene;
    scene.exterminationStage = 1;
    const std::vector<std::uint32_t> enemies = scene.enemies->activeEnemyList();
    // Pairs of enemy record and full health. The handlers are numbered by their place here, so the
    // third enemy is HANDLER 2.
    scene.enemies->handlerMaxHealth = {{enemies[0], 40}, {enemies[2], 80}};
    // Being down comes from this list and not from the health, which is left as loaded.
    scene.enemies->downedHandlers = {enemies[2]};
    original::EnemyRecord(scene.image(), enemies[0]).setHealth(30);
    Canvas target(960, 960);  // sigma = 2
    drawExterminationLine(target, scene);

    Canvas expected(960, 960);
    const BitmapFont& font = scene.panelFont;
    const Rgb green = Rgb::fromHex(0x50FF60);
    font.drawLine(expected, L"HANDLER 1   30 / 40", 22, 110, 2.0, kBlack);
    font.drawLine(expected, L"HANDLER 1   30 / 40", 20, 108, 2.0, green);
    expected.fillRect({20, 132, 260, 138}, kBlack);
    // A full bar is 240 pixels wide; 30 of 40 fills 180 of them, from 20 to 200.
    expected.fillRect({20, 132, 200, 138}, Rgb{80, 255, 96});
    const std::wstring down = L"HANDLER 2   DOWN - HOLD USE TO REVIVE";
    font.drawLine(expected, down, 22, 154, 2.0, kBlack);
    font.drawLine(expected, down, 20, 152, 2.0, Rgb::fromHex(0xFF6040));
    expected.fillRect({20, 176, 260, 182}, kBlack);
    // Clamped to the full health of 80, so the bar cannot outgrow its black backing. A health of
    // 40 would fill 120 pixels.
    const int downHealth = std::clamp<int>(original::EnemyRecord(scene.image(), enemies[2]).health(), 0, 80);
    expected.fillRect({20, 176, 20 + downHealth * 240 / 80, 182}, Rgb{80, 255, 96});
    // Taken from the function itself, since its wording is covered above and only its place and
    // colour matter here.
    const std::wstring objective = exterminationObjective(scene);
    font.drawLine(expected, objective, 22, 32, 2.0, kBlack);
    font.drawLine(expected, objective, 20, 30, 2.0, green);
    expectSamePicture(target, expected, "squad");
}

}  // namespace
}  // namespace morvath
