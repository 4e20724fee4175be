/*
 * Plays the deck's use key: a test puts the player on a cell, calls useAccessPanel and reads the
 * scene back. In these tests the call returns true only when boarding succeeds; a recovered tag,
 * an opened panel, an elevator ride or a refusal returns false and shows in the banner and the
 * scene's state. Boarding waits on a gate that asks for the tags first, then for a cleared deck,
 * and on level 4 for the Queen's death. Reviving a handler and taking a container's tag skip that
 * path and call reviveHandler and recoverNearestTag directly.
 */
#include "modes/extermination/deck_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extermination_scene.h"
#include "modes/extermination/extermination_load.h"
#include "modes/extermination/extermination_saves.h"
#include "modes/save_slot_list.h"
#include "original/enemies/enemy_record.h"
#include "original/level/level_grid.h"
#include "world/level/level_map.h"

namespace morvath {
namespace {

namespace deck = fixtures::deck;
using original::EnemyRecord;

// A deck loaded with its brief put away, the player standing on `at` when given.
struct Deck : ExterminationScene {
    explicit Deck(std::uint32_t level) {
        loadExtermination(scene, level);
        scene.mission.briefShowing = 0;
    }
    // Only the cell index is moved; the player's x and z stay where they were, so a test that
    // depends on distance in units has to set those itself.
    bool useAt(deck::Cell at) {
        scene.player.cellIndex = at.index();
        return useAccessPanel(scene);
    }
    // The flags come in the order of scene.exterminationTags. On level 1 that is the two lying
    // tags, the crate's tag and then the locker's, so {0, 0, 1, 0} would mean the crate's.
    std::vector<std::uint8_t> recovered() const {
        std::vector<std::uint8_t> r;
        for (const ExterminationTag& t : scene.exterminationTags) r.push_back(t.recovered);
        return r;
    }
    // Kinds 2 to 6 are what the gate wants cleared. The Queen is kind 7 and stays alive, which the
    // level 4 test relies on.
    void killCreatures() {
        for (const std::uint32_t e : scene.enemies->activeEnemyList()) {
            const std::uint8_t kind = EnemyRecord(scene.image(), e).kind();
            if (kind >= 2 && kind <= 6) scene.enemies->killEnemy(e);
        }
    }
    void recoverEveryTag() {
        for (ExterminationTag& t : scene.exterminationTags) t.recovered = 1;
    }
};

TEST(DeckUse, ATagOneStepAwayIsRecoveredAndOneDiagonallyAwayIsNot) {
    Deck d(1);
    // (7, 5) is two steps from the tag at (6, 4): the use is not the deck's.
    EXPECT_FALSE(d.useAt({7, 5}));
    // Checked on a fresh deck before any use succeeds, so the true further down can only come from
    // the tag.
    EXPECT_FALSE(d.scene.useConsumed);
    EXPECT_EQ(d.recovered(), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    // (7, 4) is one column from the tag at (6, 4). The tag is taken although the call still
    // returns false.
    EXPECT_FALSE(d.useAt({7, 4}));
    EXPECT_TRUE(d.scene.useConsumed);
    EXPECT_EQ(d.recovered(), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(d.scene.banner.text, L"CREW ID TAG RECOVERED");
    EXPECT_EQ(d.scene.banner.countdown, 90u);

    // The tag a crate holds is not taken by the use key, even standing beside it.
    EXPECT_FALSE(d.useAt({deck::kCrate.x - 1, deck::kCrate.y}));
    // The third flag, the crate's, is still 0.
    EXPECT_EQ(d.recovered(), (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

TEST(DeckUse, APanelOpensItsDoorForGoodWithTheAreaName) {
    for (const auto& [level, area] : std::vector<std::pair<std::uint32_t, std::wstring>>{
             {1, L"CREW ARCHIVES"}, {2, L"RELAY CONTROL"}, {3, L"DEPARTURE LOUNGE"}}) {
        SCOPED_TRACE(level);
        Deck d(level);
        // Taken before the use, so the test asks for exactly one more whatever count the load left
        // behind.
        const std::uint32_t opened = d.scene.doors.openedCount;
        // The player stands one row above the panel, since the load blocks the panel's own cell.
        EXPECT_FALSE(d.useAt({deck::kPanel0.x, deck::kPanel0.y - 1}));
        const KelvarinDoor& door = d.scene.doors.doors[0];
        EXPECT_EQ(door.opening, 1);
        // The hold time stays 0 for a door opened by a panel; the 600 steps below show that it
        // does not close again.
        EXPECT_EQ(door.holdTime, 0u);
        EXPECT_EQ(d.scene.doors.openedCount, opened + 1);
        EXPECT_EQ(d.scene.banner.text, area + L" - ACCESS GRANTED");
        // Panel 0 is linked to door 0 alone, so its neighbour must not move.
        EXPECT_EQ(d.scene.doors.doors[1].opening, 0);
        // Used again: the banner again, the door counted once.
        d.useAt({deck::kPanel0.x, deck::kPanel0.y - 1});
        EXPECT_EQ(d.scene.doors.openedCount, opened + 1);
        for (int n = 0; n < 600; ++n) d.step();
        EXPECT_EQ(d.scene.doors.doors[0].opening, 1);
    }
}

TEST(DeckUse, TheExitElevatorRidesToTheArrivalElevator) {
    Deck d(1);
    Scene& scene = d.scene;
    // Two cells from the exit elevator, in its part: the ride.
    EXPECT_FALSE(d.useAt({deck::kExitElevator.x - 2, deck::kExitElevator.y - 2}));
    // Two cells off on both axes is near enough, while three on a single axis is not. The reach is
    // therefore not a sum of steps, as it is for a lying tag.
    EXPECT_TRUE(scene.useConsumed);
    EXPECT_EQ(scene.player.cellIndex, deck::kArrivalElevator.index());
    const original::ImageGrid grid(scene.image());
    // The ride ends in the middle of the cell. Cells are 512 units wide, so column 2 would give 2
    // * 512 + 256 = 1280; the player's position is kept relative to the grid's origin, which is
    // added back first.
    EXPECT_EQ(scene.player.x + grid.originX, deck::kArrivalElevator.x * 512 + 256);
    EXPECT_EQ(scene.player.z + grid.originZ, deck::kArrivalElevator.y * 512 + 256);
    // A full turn is 4096 units, so the mask brings the expected yaw into 0 to 4095.
    EXPECT_EQ(scene.playerYaw, startYaw(deck::kArrivalFacing) & 0xFFF);
    EXPECT_EQ(scene.playerPitch, 0);
    EXPECT_EQ(scene.banner.text, L" DECK A - ARRIVAL");
    EXPECT_EQ(scene.banner.countdown, 150u);
    EXPECT_EQ(scene.lastElevatorMessage, L" DECK A - ARRIVAL");

    // Three cells away, or in the other part: no ride.
    EXPECT_FALSE(d.useAt({deck::kExitElevator.x - 3, deck::kExitElevator.y}));
    // The player is still on the cell that useAt chose, so nothing carried him off.
    EXPECT_EQ(scene.player.cellIndex, (deck::Cell{deck::kExitElevator.x - 3, deck::kExitElevator.y}.index()));

    // With false the player goes to the exit elevator, the opposite end from the ride above. Its
    // facing uses only the low three bits: 10 would give 2.
    placeAtElevator(scene, false);
    EXPECT_EQ(scene.player.cellIndex, deck::kExitElevator.index());
    EXPECT_EQ(scene.playerYaw, startYaw(deck::kExitFacing & 7) & 0xFFF);
    EXPECT_EQ(scene.banner.text, L" DECK B - LOWER RING");
}

TEST(DeckGate, TheReasonsComeInOrderAndBoardingEndsTheLevel) {
    Deck d(1);
    Scene& scene = d.scene;
    // Tags and creatures are both outstanding here, and the tags are named first.
    EXPECT_EQ(scene.exterminationGateText(), L"RECOVER ALL ID TAGS FIRST");
    EXPECT_FALSE(d.useAt(deck::kBoarding));
    EXPECT_TRUE(scene.useConsumed);
    EXPECT_EQ(scene.banner.text, L"RECOVER ALL ID TAGS FIRST");
    EXPECT_EQ(scene.banner.countdown, 90u);

    d.recoverEveryTag();
    EXPECT_EQ(scene.exterminationGateText(), L"CLEAR THE DECK FIRST");
    EXPECT_FALSE(d.useAt(deck::kBoarding));
    EXPECT_EQ(scene.banner.text, L"CLEAR THE DECK FIRST");

    d.killCreatures();
    // No text means that nothing holds the player back, and the same use that was refused twice
    // now starts the fade.
    EXPECT_EQ(scene.exterminationGateText(), std::nullopt);
    EXPECT_TRUE(d.useAt(deck::kBoarding));
    EXPECT_TRUE(scene.exitFadeActive);

    // The fade ends in level 2, with the continue file naming it.
    for (int n = 0; n < 40 && scene.exterminationStage == 1; ++n) d.step();
    // The loop above stops after 40 steps at most, so a fade that never ends fails here instead of
    // hanging the test.
    EXPECT_EQ(scene.exterminationStage, 2u);
    EXPECT_EQ(exterminationSaveLevel(exterminationSavePath(scene.menu)), 2u);
}

// Progress that cannot be written is not lost silently: the next level says so.
TEST(DeckGate, ALevelAfterAFailedContinueWriteSaysTheProgressWasNotSaved) {
    Deck d(1);
    Scene& scene = d.scene;
    // The save folder is pointed at an ordinary file, so no continue file can be written beneath
    // it.
    scene.saveFolderOverride = d.root.writeText("not-a-folder", "");
    d.recoverEveryTag();
    d.killCreatures();
    ASSERT_TRUE(d.useAt(deck::kBoarding));
    // The failed write must not stop the fade: level 2 still follows, and its banner carries the
    // news.
    for (int n = 0; n < 40 && scene.exterminationStage == 1; ++n) d.step();
    ASSERT_EQ(scene.exterminationStage, 2u);
    EXPECT_EQ(scene.banner.text, L"EXTERMINATION PROGRESS COULD NOT BE SAVED");
}

TEST(DeckGate, TheQueensLairWantsItsQueenDead) {
    Deck d(4);
    Scene& scene = d.scene;
    d.killCreatures();
    // Level 4 has no tags and the other creatures are dead, so the Queen is the only reason left.
    EXPECT_EQ(scene.exterminationGateText(), L"DEFEAT THE QUEEN BEFORE BOARDING");
    EXPECT_FALSE(d.useAt(deck::kBoarding));
    EXPECT_EQ(scene.banner.text, L"DEFEAT THE QUEEN BEFORE BOARDING");
    // Written by hand so that there is a continue file for the ending to remove.
    writeExterminationSave(scene, 4);
    // The gate reads the Queen's health from her record, so it opens at once, before any step has
    // run.
    EnemyRecord(scene.image(), scene.queenRecord).setHealth(0);
    EXPECT_EQ(scene.exterminationGateText(), std::nullopt);

    // The Queen's death ends the mode by itself, and the continue file goes.
    d.step();
    EXPECT_EQ(scene.banner.text, L"THE QUEEN IS DEAD - EXTRACTION INBOUND");
    for (int n = 0; n < 200 && scene.exterminationStage != 0; ++n) d.step();
    EXPECT_EQ(scene.exterminationStage, 0u);
    EXPECT_EQ(scene.menu.statusText, L"EXTERMINATION COMPLETE - SHUTTLE AWAY");
    EXPECT_FALSE(std::filesystem::exists(exterminationSavePath(scene.menu)));
}

TEST(DeckRevive, HoldingUseFortyFiveStepsRevivesTheFirstDownedHandler) {
    Deck d(1);
    Scene& scene = d.scene;
    KelvarinEnemies& enemies = *scene.enemies;
    const std::uint32_t first = enemies.handlerMaxHealth.begin()->first;
    const EnemyRecord h(scene.image(), first);
    // Being down takes both parts, no health and an entry in downedHandlers, so the helper sets
    // them together.
    const auto down = [&] {  // as a creature's last blow leaves it
        h.setHealth(0);
        enemies.downedHandlers.insert(first);
    };
    down();
    h.setX(static_cast<std::int16_t>(scene.player.x + 400));
    h.setZ(static_cast<std::int16_t>(scene.player.z + 400));  // 566 units away

    scene.useHeld = true;
    reviveHandler(scene);
    // One step of 45 is 2.2 %, and 44 steps are 97.8 %; both are shown rounded down, as 2 and 97.
    EXPECT_EQ(scene.banner.text, L"REVIVING HANDLER 1  2%");
    EXPECT_EQ(scene.banner.countdown, 4u);
    for (int n = 2; n <= 44; ++n) reviveHandler(scene);
    EXPECT_EQ(scene.banner.text, L"REVIVING HANDLER 1  97%");
    EXPECT_EQ(enemies.downedHandlers.count(first), 1u);
    // This is the 45th call in a row, the one that completes the revival.
    reviveHandler(scene);
    EXPECT_EQ(enemies.downedHandlers.count(first), 0u);
    EXPECT_EQ(scene.banner.text, L"HANDLER 1 IS BACK ON THEIR FEET");
    EXPECT_EQ(scene.banner.countdown, 90u);
    // The handler gets up with a third of the full health in whole numbers: a maximum of 100 would
    // give 33.
    EXPECT_EQ(h.health(), static_cast<std::int16_t>(enemies.handlerMaxHealth.at(first) / 3));
    EXPECT_EQ(scene.reviveTarget, 0u);

    // Letting go, or stepping out of reach, starts again.
    down();
    for (int n = 0; n < 30; ++n) reviveHandler(scene);
    scene.useHeld = false;
    reviveHandler(scene);
    EXPECT_EQ(scene.reviveTicks, 0u);
    scene.useHeld = true;
    reviveHandler(scene);
    // The count begins again at 1 rather than going on from 30.
    EXPECT_EQ(scene.reviveTicks, 1u);
    // With z equal to the player's, the distance is exactly 701 units, which is out of reach
    // although 566 was not.
    h.setX(static_cast<std::int16_t>(scene.player.x + 701));
    h.setZ(scene.player.z);
    reviveHandler(scene);
    EXPECT_EQ(scene.reviveTicks, 0u);
}

TEST(DeckTags, ATagReleasedByAContainerCountsTheNearestInItsPart) {
    Deck d(1);
    Scene& scene = d.scene;
    const original::ImageGrid grid(scene.image());
    // Coordinates are given on the map and stored relative to the grid's origin, as
    // recoverNearestTag expects of the last pickup taken.
    const auto takeAt = [&](std::int32_t x, std::int32_t z) {
        scene.pickups.lastTakenX = x - grid.originX;
        scene.pickups.lastTakenZ = z - grid.originZ;
        recoverNearestTag(scene);
    };
    // Beside the locker (part 2): the tag it holds (kind 11), though the crate's is in reach too.
    takeAt(deck::kLocker.x * 512 + 256, deck::kLocker.y * 512 + 256);
    EXPECT_EQ(d.recovered(), (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(scene.banner.text, L"CREW ID TAG RECOVERED");
    // In part 2 with no such tag left there: the crate's tag only within 1536 units.
    takeAt(deck::kCrate.x * 512 + 256, 8 * 512 + 256 + 1537);
    EXPECT_EQ(d.recovered(), (std::vector<std::uint8_t>{0, 0, 0, 1}));
    takeAt(deck::kCrate.x * 512 + 256, deck::kCrate.y * 512 + 256 + 1537);
    // 1537 units from the middle of the crate's cell is one too many; 1536, three cells of 512,
    // still counts below.
    EXPECT_EQ(d.recovered(), (std::vector<std::uint8_t>{0, 0, 0, 1}));
    takeAt(deck::kCrate.x * 512 + 256, deck::kCrate.y * 512 + 256 + 1536);
    EXPECT_EQ(d.recovered(), (std::vector<std::uint8_t>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace morvath
