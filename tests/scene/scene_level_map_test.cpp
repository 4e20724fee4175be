/*
 * Builds small level files on disk and checks what the scene loads from them: the map with its
 * grid, sine table, display geometry and spawn cells, the door and level models found by chunk
 * name, and the egg sacs of a queen run. The loaders start from scene.levelPath, so each test sets
 * that first; the special lair is looked up from scene.root as well. Faulty files have to raise a
 * named error.
 */
#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/form_builder.h"
#include "fixtures/level_builder.h"
#include "fixtures/obj_model_builder.h"
#include "fixtures/queen_lair.h"
#include "fixtures/temp_root.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "scene/scene.h"

namespace morvath {
namespace {

using fixtures::FormBuilder;
using fixtures::LevelBuilder;
using fixtures::sourceFaces;
using fixtures::stripOfFaces;

class SceneLevelMap : public ::testing::Test {
protected:
    // Puts the file below the game's own folder layout, because the folder and file name also
    // decide what the loaders look for. Returns the path to use as levelPath.
    std::filesystem::path writeLevel(const LevelBuilder& level, const std::string& name = "SECT11/L111LEV.MAP") {
        return root.write("GameData/PS1/CD/" + name, level.levelFile());
    }
    fixtures::TempRoot root;
    Scene scene;
};

TEST_F(SceneLevelMap, BuildsTheLevelData) {
    // Entries are 16 bits wide, so byte offset 2 * 1024 is entry 1024. It has to be in the image
    // before loading, which copies the table into sineTable.
    scene.image().write16(original::layout::kSineTable + 2 * 1024, 4096);
    scene.levelPath = writeLevel(stripOfFaces(3)
                                     .spawn({.kind = 3, .column = 4, .row = 5})
                                     .spawn({.kind = 1, .column = 6, .row = 2})
                                     .editCell(3, 2, [](fixtures::CellSpec& c) { c.zone = 9; }));
    scene.loadLevelMap();
    const auto mem = scene.image();
    EXPECT_EQ(mem.read32(original::layout::kLevelDefinitionOffset), 0x100000u);
    EXPECT_EQ(original::LevelHeaderView(mem).gridWidth(), 8);
    EXPECT_EQ(scene.grid.width, 8);
    EXPECT_EQ(scene.grid.height, 8);
    ASSERT_EQ(scene.gridCells.size(), 64u);
    // Cells are stored row by row: column 3 of row 2 in a grid 8 wide is index 2 * 8 + 3 = 19.
    EXPECT_EQ(scene.gridCells[2 * 8 + 3].zone, 9);
    // The grid refers to the cells in gridCells and holds no copy, so replacing or growing that
    // vector would leave the grid pointing at old memory.
    EXPECT_EQ(scene.grid.cells.data(), scene.gridCells.data());
    ASSERT_EQ(scene.sineTable.size(), 4096u);
    EXPECT_EQ(scene.sineTable[1024], 4096);
    EXPECT_EQ(scene.displayVertices.size(), 8u);
    EXPECT_EQ(scene.displayVertices[2].x, -1536.0);
    EXPECT_EQ(scene.displayVertices[2].z, -2048.0);
    // stripOfFaces(3) leaves source faces 0 and 1 for display, and faceSectors has as many entries
    // as there are displayed faces.
    EXPECT_EQ(sourceFaces(scene.displayFaces), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(scene.faceSectors.size(), 2u);
    EXPECT_EQ(scene.sectorSpheres.size(), 4u);
    // Cells are listed as column and row in the order the spawns were added; the kind does not
    // matter.
    EXPECT_EQ(scene.spawnCells, (std::vector<std::pair<std::int32_t, std::int32_t>>{{4, 5}, {6, 2}}));
    EXPECT_TRUE(scene.routineCounts.empty()) << "the level routines answer their own calls";
}

TEST_F(SceneLevelMap, ErrorsNameTheFault) {
    scene.levelPath = root.path() / "missing.MAP";
    EXPECT_EQ(testing::errorOf([&] { scene.loadLevelMap(); }), "Cannot open " + scene.levelPath.string());
    // A width of 128 is already refused, even with a single row.
    scene.levelPath = writeLevel(LevelBuilder().size(128, 1));
    EXPECT_EQ(testing::errorOf([&] { scene.loadLevelMap(); }), "Level dimensions/counts exceed exploration harness limits");
}

TEST_F(SceneLevelMap, DoorAndLevelModels) {
    // The x of the first vertex marks the model, so the checks below can tell which chunk ended up
    // under a number.
    auto model = [](std::int16_t x) { return fixtures::ObjModelBuilder().vertex(x, 0, 0).vertex(0, 1, 0).vertex(0, 0, 1).face({.a = 0, .b = 1, .c = 2}).build(); };
    scene.levelPath = writeLevel(LevelBuilder()
                                     .size(3, 3)
                                     .chunk("D012", model(1))
                                     .chunk("D12A", model(2))   // also number 12: the first one stays
                                     .chunk("L007", model(3))
                                     .chunk("Lx07", model(4))   // second character not a digit
                                     .chunk("M001", model(5))
                                     .leadingChunk("L3ab", model(6)));
    // The first letter sorts chunks into doors (D) and level models (L), and the digits after it
    // give the number up to the first other character: D012 and D12A are both 12, and L3ab is 3.
    // Names like Lx07 and M001 are passed over.
    scene.loadLevelModels();
    ASSERT_EQ(scene.doorModels.size(), 1u);
    EXPECT_EQ(scene.doorModels.at(12).vertices[0].x, 1.0);
    ASSERT_EQ(scene.levelModels.size(), 2u);
    EXPECT_EQ(scene.levelModels.at(7).vertices[0].x, 3.0);
    EXPECT_EQ(scene.levelModels.at(3).vertices[0].x, 6.0);

    // Three bytes are too short for a model header, so the load fails instead of leaving the door
    // out.
    scene.levelPath = writeLevel(LevelBuilder().size(3, 3).chunk("D001", {'O', 'B', 'J'}), "SECT11/L112LEV.MAP");
    EXPECT_EQ(testing::errorOf([&] { scene.loadLevelModels(); }), "Invalid door model header");
    // Every model chunk is parsed, even one whose number is already taken.
    scene.doorModels.clear();
    scene.levelPath = writeLevel(LevelBuilder().size(3, 3).chunk("D012", model(1)).chunk("D12A", {'O', 'B', 'J'}),
                                 "SECT11/L113LEV.MAP");
    EXPECT_EQ(testing::errorOf([&] { scene.loadLevelModels(); }), "Invalid door model header");
}

TEST_F(SceneLevelMap, EggSacsOnlyInAQueenRun) {
    scene.levelPath = writeLevel(LevelBuilder().size(3, 3), "ARENA/L170LEV.MAP");
    root.write("GameData/PS1/CD/ARENA/QUEENSAC.MAP", fixtures::queenLair().light({}).levelFile());
    // Filled beforehand, so the empty result shows that the call clears old sacs even when it
    // loads none.
    scene.eggSacFaces.resize(3);
    scene.loadEggSacs();
    EXPECT_TRUE(scene.eggSacFaces.empty()) << "no Survival run";

    scene.survival.runActive = true;
    scene.loadEggSacs();
    EXPECT_TRUE(scene.eggSacFaces.empty()) << "a run without the queen key";

    // Both the active run and this key are needed. The lair file is then found in the level's own
    // folder, before scene.root is set.
    scene.survival.pack.queen = true;
    scene.loadEggSacs();
    EXPECT_EQ(scene.eggSacFaces.size(), 632u);
    EXPECT_EQ(scene.eggSacVertices.size(), 635u);
    EXPECT_EQ(scene.lairLights.lights.size(), 1u) << "the lair's own lights";

    // Arena 162 reads the campaign's own level 162 instead.
    scene.root = root.path();
    scene.levelPath = writeLevel(LevelBuilder().size(3, 3), "ARENA/L162LEV.MAP");
    // The campaign file does not exist yet, so the error names the exact path under scene.root
    // that was tried.
    EXPECT_EQ(testing::errorOf([&] { scene.loadEggSacs(); }),
              "Missing asset: " + (root.path() / "GameData/PS1/CD/SECT12/L162LEV.MAP").string());
    // One face fewer than the 632 loaded above: a partial set of sacs is refused, not shown with
    // gaps.
    root.write("GameData/PS1/CD/SECT12/L162LEV.MAP", fixtures::queenLair({.eggFaces = 631}).levelFile());
    EXPECT_EQ(testing::errorOf([&] { scene.loadEggSacs(); }), "Incomplete egg sac geometry in PS1 lair");
    root.write("GameData/PS1/CD/SECT12/L162LEV.MAP", FormBuilder().chunk("NOMP", {1}).build());
    try {
        scene.loadEggSacs();
        ADD_FAILURE() << "a lair without MAP0 must throw";
    } catch (const std::out_of_range& e) {
        // The text is compared whole, including its two spaces.
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
}

// Takes up to three characters from position 1 of the stem. "L1" has one left to give; in "L"
// position 1 is the end, which still yields an empty code. "dir/" has an empty stem, where
// position 1 lies past the end, so it throws.
TEST(SceneLevelCode, CharactersTwoToFourOfTheStem) {
    EXPECT_EQ(Scene::levelCode("a/SECT11/L111LEV.MAP"), "111");
    EXPECT_EQ(Scene::levelCode("L1.MAP"), "1");
    EXPECT_EQ(Scene::levelCode("L.MAP"), "");
    EXPECT_THROW(Scene::levelCode("dir/"), std::out_of_range);
}

}  // namespace
}  // namespace morvath
