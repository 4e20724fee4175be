/*
 * Loads whole decks from a fixture folder through loadExtermination and checks what the scene
 * holds afterwards: cells, tags, blocked grid flags, loadout, briefing, menu state and the Queen.
 * A damaged copy of the deck must raise its own error and leave the mode inactive, while missing
 * optional files only leave their features unset. Files have to be changed before the load, since
 * that is when they are read. The last test needs no deck: it writes creature records into a bare
 * image and passes them to toughenCreature.
 */
#include "modes/extermination/extermination_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "extermination_scene.h"
#include "modes/extermination/extermination_saves.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "world/level/level_map.h"

namespace morvath {
namespace {

namespace deck = fixtures::deck;
using original::CarriedLootLayout;
using original::EnemyRecord;

// An empty string means that the level loaded; only a runtime_error is turned into text.
std::string loadError(Scene& scene, std::uint32_t level) {
    try {
        loadExtermination(scene, level);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// The flag is read from the grid cell in the game image, where the load sets it, rather than from
// a list in the scene.
bool cellBlocked(Scene& scene, deck::Cell c) {
    const original::ImageGrid grid(scene.image());
    return (original::readGridCell(scene.image(), grid.cellAddress(c.x, c.y)).flags & original::kCellBlocked) != 0;
}

TEST(ExterminationLoad, EveryLevelOfTheDeckLoadsAndPlaysAThousandSteps) {
    for (std::uint32_t level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        // A new scene for each level, so nothing carries over from the one before.
        ExterminationScene s;
        loadExtermination(s.scene, level);
        EXPECT_EQ(s.scene.exterminationStage, level);
        EXPECT_TRUE(s.scene.levelLoaded);
        // Level 4 starts without a brief; the other three show one.
        EXPECT_EQ(s.scene.mission.briefShowing, level == 4 ? 0 : 1);
        s.scene.mission.briefShowing = 0;  // as the player's key press puts the brief away
        for (int n = 0; n < 1000; ++n) s.step(n % 50 == 0);
        // After a thousand steps the level has neither been ended nor advanced by itself.
        EXPECT_EQ(s.scene.exterminationStage, level);
        EXPECT_TRUE(s.scene.levelLoaded);
    }
}

TEST(ExterminationLoad, TheDeckIsDressedFromItsFolder) {
    ExterminationScene s;
    Scene& scene = s.scene;
    // Set to another value beforehand, so the 1 below shows that the load itself fixes the
    // difficulty.
    scene.difficulty = 2;
    loadExtermination(scene, 1);

    EXPECT_EQ(scene.difficulty, 1u);
    EXPECT_EQ(scene.enemies->handlerMaxHealth.size(), 3u);
    EXPECT_EQ(scene.objectiveCell, static_cast<std::int32_t>(deck::kObjective.index()));
    EXPECT_EQ(scene.boardingCell, static_cast<std::int32_t>(deck::kBoarding.index()));
    // Tags keep the order of their records in objectives.txt. The marker and the panels from the
    // same file go to lists of their own, checked next.
    EXPECT_EQ(scene.exterminationTags,
              (std::vector<ExterminationTag>{{deck::kLyingTag.index(), 0, 0, 0},
                                             {deck::kLyingTag2.index(), 1, 0, 1},
                                             {deck::kCrate.index(), 9, 0, 0},
                                             {deck::kHeldTag.index(), 11, 0, 0}}));
    EXPECT_EQ(scene.exterminationProps, (std::vector<ExterminationProp>{{deck::kMarker.index(), 4}}));
    EXPECT_EQ(scene.accessPanels, (std::vector<AccessPanel>{{deck::kPanel0.index(), 0}, {deck::kPanel1.index(), 1}}));
    EXPECT_EQ(scene.exterminationPropTextures, (std::array<std::int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(scene.deckParts, deck::partsBin());
    EXPECT_EQ(scene.exitElevatorCell, static_cast<std::int32_t>(deck::kExitElevator.index()));
    // The file's facing is cut to its low three bits at load.
    EXPECT_EQ(scene.exitElevatorFacing, deck::kExitFacing & 7);
    // The blank between the facing and the name in stitch.txt stays part of the name.
    EXPECT_EQ(scene.exitElevatorName, L" DECK B - LOWER RING");
    EXPECT_EQ(scene.arrivalElevatorCell, static_cast<std::int32_t>(deck::kArrivalElevator.index()));
    EXPECT_EQ(scene.arrivalElevatorFacing, deck::kArrivalFacing);
    EXPECT_EQ(scene.arrivalElevatorName, L" DECK A - ARRIVAL");

    // Tags lying in the open, billboards and panels are blocked; a container's cell is left alone.
    for (const deck::Cell c : {deck::kLyingTag, deck::kLyingTag2, deck::kMarker, deck::kPanel0, deck::kPanel1}) {
        EXPECT_TRUE(cellBlocked(scene, c)) << c.x << "," << c.y;
    }
    // The kind 11 tag is held by a container and does not block its cell, unlike a tag lying in
    // the open.
    EXPECT_FALSE(cellBlocked(scene, deck::kHeldTag));

    // The carbine loadout.
    const original::CarriedLoot loot(scene.image());
    EXPECT_EQ(scene.player.health, 100);
    EXPECT_EQ(scene.weapons.weapon, 2u);
    // Grenades and charges are counted in the image's carried loot, not in the weapons object.
    EXPECT_EQ(loot.word(CarriedLootLayout::kGrenades), 4u);
    EXPECT_EQ(loot.word(CarriedLootLayout::kSeismicCharges), 2u);

    EXPECT_EQ(scene.mission.name, L"CREW QUARTERS");
    EXPECT_TRUE(scene.mission.plainBriefing.starts_with(L"Mission brief: CREW QUARTERS\n\nSweep the deck"));
    EXPECT_EQ(scene.mission.plainBriefing.find(L"Egg Chambers"), std::wstring::npos);
    EXPECT_TRUE(scene.menu.exterminationActive && scene.menu.gameInProgress && scene.menu.difficultyLocked);
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_EQ(scene.menu.lastExterminationLevel, 1u);
    // 0 stands for no Queen, as on every level before the fourth that this test loads.
    EXPECT_EQ(scene.queenRecord, 0u);

    // Level 3 is loaded straight over level 1 in the same scene, so the briefing has to be
    // replaced, not added to.
    loadExtermination(scene, 3);
    EXPECT_TRUE(scene.mission.plainBriefing.ends_with(L"A Autogun waits there. Kill the Queen."));
}

TEST(ExterminationLoad, TheQueensLairHasNoTagsAQueenAndAnAutogunAhead) {
    ExterminationScene s;
    Scene& scene = s.scene;
    loadExtermination(scene, 4);
    EXPECT_TRUE(scene.exterminationTags.empty());
    // An assertion that stops the test, because the kind is read next from the record at this
    // address.
    ASSERT_NE(scene.queenRecord, 0u);
    EXPECT_TRUE(scene.queenReleased);
    EXPECT_EQ(EnemyRecord(scene.image(), scene.queenRecord).kind(), 7);
    EXPECT_EQ(scene.banner.text, L"QUEEN'S LAIR - TAKE THE AUTOGUN AND LET RIP");
    EXPECT_EQ(scene.banner.countdown, 150u);
    EXPECT_EQ(scene.mission.briefShowing, 0);

    // The start faces row 0 (yaw 2048): two cells ahead is (8, 1), and the Autogun lies there.
    const original::ImageGrid grid(scene.image());
    // Collecting the cell of every active pickup of kind 4 also proves that there is only one
    // Autogun.
    std::vector<std::uint32_t> autogunCells;
    for (const std::uint32_t p : scene.pickups.activePickups()) {
        const original::PickupRecordView r(scene.image(), p);
        if (r.kind() == 4) autogunCells.push_back(r.cell());
    }
    EXPECT_EQ(autogunCells, (std::vector<std::uint32_t>{grid.cellAddress(8, 1)}));

    // The first usable of two ahead, one ahead and the player's own cell.
    const auto at = [](std::uint32_t x, std::uint32_t y) { return std::optional(std::pair{x, y}); };
    // The player starts on (8, 3), so the cells tried are (8, 1), (8, 2) and then (8, 3) itself.
    EXPECT_EQ(autogunCell(scene), at(8, 1));
    // Flagging a cell makes it unusable, which pushes the choice one cell nearer to the player
    // each time.
    scene.flagGridCell(deck::Cell{8, 1}.index());
    EXPECT_EQ(autogunCell(scene), at(8, 2));
    scene.flagGridCell(deck::Cell{8, 2}.index());
    EXPECT_EQ(autogunCell(scene), at(8, 3));
    scene.playerYaw = 1024;  // facing -x: (6, 3) and (7, 3)
    // A quarter turn is 1024 units. Both cells on this side are free, so the farther one wins: 8 -
    // 2 = 6.
    EXPECT_EQ(autogunCell(scene), at(6, 3));
    scene.playerYaw = 3072;  // facing +x
    // The same on the other side: 8 + 2 = 10.
    EXPECT_EQ(autogunCell(scene), at(10, 3));
}

// Each load error from its own damaged deck.
TEST(ExterminationLoad, EveryLoadErrorComesFromItsOwnDeck) {
    struct Case {
        const char* error;
        std::uint32_t level;
        // Runs on a complete deck before the load, so the one change it makes is the only cause of
        // the error.
        std::function<void(ExterminationScene&)> damage;
    };
    // Gives a valid title and header, so that only the records passed in can be at fault.
    const auto records = [](const std::string& extra) { return "CREW QUARTERS\n8 8 13 2\n" + extra; };
    // Some cases need a second look. In 8 8 13 16 the boarding row is the number outside the map,
    // and code 80 has upper bits 5, one above the limit. An elevator at (2, 2) lies inside the
    // grid but not in the exit part, so it fails as a parts mismatch. The level 3 records are only
    // a marker and a panel, which leaves no tag.
    const std::vector<Case> cases = {
        {"Extermination mission data is missing", 1,
         [](ExterminationScene& s) { std::filesystem::remove(s.deckFolder(1) / "objectives.txt"); }},
        {"Extermination mission data is missing", 1,
         [](ExterminationScene& s) { s.writeDeckFile(1, "objectives.txt", "CREW QUARTERS\n8 8 13\n"); }},
        {"Extermination deck map is missing", 2,
         [](ExterminationScene& s) {
             // The map's name must start with an upper-case L.
             std::filesystem::rename(s.deckFolder(2) / "L122LEV.MAP", s.deckFolder(2) / "l122LEV.MAP");
         }},
        {"Extermination objective lies outside the map", 1,
         [](ExterminationScene& s) { s.writeDeckFile(1, "objectives.txt", "T\n8 8 13 16\n6 4 0\n"); }},
        {"Extermination requires three squad members", 1,
         [](ExterminationScene& s) { s.writeDeckMap(1, deck::level(1, {.squad = 2})); }},
        {"Invalid Marrowfen tag location", 1,
         [&](ExterminationScene& s) { s.writeDeckFile(1, "objectives.txt", records("6 4 0\n6 5 80\n")); }},
        {"Invalid Marrowfen panel link", 1,
         [&](ExterminationScene& s) { s.writeDeckMap(1, deck::level(1, {.doors = false})); }},
        {"Invalid Marrowfen panel link", 1,
         [&](ExterminationScene& s) { s.writeDeckMap(1, deck::level(1, {.doorSound = 0})); }},
        {"An Extermination ID tag's crate or locker is missing", 1,
         [&](ExterminationScene& s) { s.writeDeckFile(1, "objectives.txt", records("6 6 10\n")); }},
        {"Invalid Extermination elevator", 1,
         [](ExterminationScene& s) { s.writeDeckFile(1, "stitch.txt", "13 16 0 OUTSIDE\n2 2 4 A\n"); }},
        {"Invalid Extermination elevator", 1, [](ExterminationScene& s) { s.writeDeckFile(1, "stitch.txt", "13 13\n"); }},
        {"Extermination deck parts do not match its map", 1,
         [](ExterminationScene& s) { std::filesystem::remove(s.deckFolder(1) / "parts.bin"); }},
        {"Extermination deck parts do not match its map", 1,
         [](ExterminationScene& s) {
             // One byte short, so the last cell would have no part.
             fixtures::Bytes parts = deck::partsBin();
             parts.pop_back();
             s.root.write(s.deckFolder(1).lexically_relative(s.root.path()) / "parts.bin", parts);
         }},
        {"Extermination deck parts do not match its map", 1,
         [](ExterminationScene& s) { s.writeDeckFile(1, "stitch.txt", "2 2 0 IN THE ARRIVAL PART\n"); }},
        {"Marrowfen has no ID tags", 3,
         [&](ExterminationScene& s) { s.writeDeckFile(3, "objectives.txt", records("3 10 4\n4 11 7\n")); }},
        {"Could not release the Queen", 4,
         [](ExterminationScene& s) { s.writeDeckMap(4, deck::level(4, {.queenColumn = 200})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Every case gets its own scene and folder, so one kind of damage cannot reach the next.
        ExterminationScene s;
        c.damage(s);
        EXPECT_EQ(loadError(s.scene, c.level), c.error);
        // Nothing plays on a deck set up by halves.
        EXPECT_EQ(s.scene.exterminationStage, 0u);
        // The menu must not offer a running mode after a failed load either.
        EXPECT_FALSE(s.scene.menu.exterminationActive);
    }
}

TEST(ExterminationLoad, OptionalFilesAndLevelsOutsideTheDeck) {
    ExterminationScene s;
    Scene& scene = s.scene;
    // Without stitch.txt there is no elevator and parts.bin is not read.
    std::filesystem::remove(s.deckFolder(1) / "stitch.txt");
    // Removed as well, because a missing parts.bin would fail the load if it were read; without
    // elevators it is not.
    std::filesystem::remove(s.deckFolder(1) / "parts.bin");
    // props.txt not reading keeps the textures the last deck had.
    scene.exterminationPropTextures = {7, 8, 9};
    // Two numbers where three are needed, so the file counts as not reading at all.
    s.writeDeckFile(1, "props.txt", "1 2");
    // An arrival elevator outside its part is left unset, without an error.
    s.writeDeckFile(2, "stitch.txt", "13 13 0 B\n2 12 0 NOT IN PART 1\n");
    // A boarding x of 255 is no boarding cell.
    s.writeDeckFile(2, "objectives.txt", "RELAY\n255 0 255 99\n6 4 0\n");

    loadExtermination(scene, 1);
    // -1 stands for no cell, for the elevators as for the objective and boarding cells below.
    EXPECT_EQ(scene.exitElevatorCell, -1);
    EXPECT_EQ(scene.arrivalElevatorCell, -1);
    EXPECT_TRUE(scene.deckParts.empty());
    EXPECT_EQ(scene.exterminationPropTextures, (std::array<std::int32_t, 3>{7, 8, 9}));

    loadExtermination(scene, 2);
    EXPECT_EQ(scene.exitElevatorCell, static_cast<std::int32_t>(deck::kExitElevator.index()));
    // The exit elevator from the same stitch.txt is kept, so a misplaced arrival costs only
    // itself.
    EXPECT_EQ(scene.arrivalElevatorCell, -1);
    EXPECT_EQ(scene.objectiveCell, -1);
    // The row of 99 beside the 255 is outside the map but raises no error.
    EXPECT_EQ(scene.boardingCell, -1);

    // Levels run from 1 to 4, and a number on either side fails with the same text as a missing
    // file.
    for (const std::uint32_t level : {0u, 5u}) EXPECT_EQ(loadError(scene, level), "Extermination mission data is missing");
}

// Creature records in an image of their own.
TEST(ExterminationToughening, KindsOneToSixGrowTougherAndTheRestStayAsTheyAre) {
    struct Case {
        std::uint8_t kind;
        std::int16_t health, speed, hearing;
        std::int16_t wantHealth, wantSpeed, wantHearing;
        std::uint16_t wantIdle;
    };
    // Health grows by 13 / 10, hearing by 8 / 5 and speed by 56 / 50 with 25 added for rounding.
    // For kind 4, hearing 999 gives 1598.4 and is kept as 1598. For kind 6, 13 / 10 would turn
    // 20000 into only 26000, so reaching the limit of 32767 shows a larger factor. The idle timer
    // becomes 8 for kinds 2 to 6 and is left alone for the others.
    const std::vector<Case> cases = {
        {1, 100, 50, 1000, 130, 50, 1000, 99},       // health only
        {2, 100, 50, 1000, 130, 56, 1600, 8},        // (50 * 56 + 25) / 50 = 56
        {4, 25, 7, 999, 32, 8, 1598, 8},             // 25 * 13 / 10 = 32; (7 * 56 + 25) / 50 = 8
        {5, 100, 100, 30000, 175, 112, 32767, 8},    // × 7 / 4; hearing at most 32767
        {6, 20000, 1, -100, 32767, 1, -160, 8},      // health at most 32767; -160 truncated towards zero
        {7, 100, 50, 1000, 100, 50, 1000, 99},       // the Queen
        {13, 100, 50, 1000, 100, 50, 1000, 99},
    };
    original::MappedGameData image;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The cases share one address, so every field that is checked is written again before each
        // call.
        const EnemyRecord r(image.view(), 0x300000);
        r.setKind(c.kind);
        r.setHealth(c.health);
        r.setSpeed(c.speed);
        r.setHearingRange(c.hearing);
        // 99 and 77 are values that toughening does not produce, so a timer left alone can be told
        // from one that was set.
        r.setIdleTimer(99);
        r.setRecoveryTimer(77);
        toughenCreature(r);
        EXPECT_EQ(r.health(), c.wantHealth);
        EXPECT_EQ(r.speed(), c.wantSpeed);
        EXPECT_EQ(r.hearingRange(), c.wantHearing);
        EXPECT_EQ(r.idleTimer(), c.wantIdle);
        // Kind 1 has its recovery timer cleared as well, although its idle timer keeps the 99.
        EXPECT_EQ(r.recoveryTimer(), c.kind <= 6 ? 0 : 77);
    }
}

}  // namespace
}  // namespace morvath
