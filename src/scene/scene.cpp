/*
 * Builds a level's working state and keeps the player from moving through props and arena spans.
 * loadLevelMap puts the level definition into the image, has the header and cells set up there and
 * copies out the grid, the display geometry and the spawn cells. placePlayerAtStart reads that
 * header and grid, so it has to come after. The model and egg sac loaders go back to files found
 * through levelPath. resolvePlayerCollision takes a move already made and trims it to the part
 * that is free.
 */
#include "scene/scene.h"

#include <numbers>
#include <stdexcept>

#include "core/form_chunks.h"
#include "core/input_file.h"
#include "original/image/image_layout.h"
#include "original/level/level_definition.h"
#include "original/level/level_header.h"
#include "original/level/level_loading.h"
#include "original/level/object_record.h"

namespace morvath {

namespace layout = original::layout;

namespace {

// The level with this code takes its egg sacs from the fixed path below; others take them from
// kQueenLairFile in their own folder.
constexpr const char* kQueenArenaCode = "162";
constexpr const char* kQueenArenaLevel = "GameData/PS1/CD/SECT12/L162LEV.MAP";
constexpr const char* kQueenLairFile = "QUEENSAC.MAP";

// The model number of a chunk id whose second character is a digit ("D012" -> 12), or -1.
int modelNumber(const std::string& id) {
    if (id.size() != 4 || id[1] < '0' || id[1] > '9') return -1;
    int n = 0;
    // Stops at the first character that is not a digit: "D01A" gives 1.
    for (std::size_t i = 1; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i) n = n * 10 + (id[i] - '0');
    return n;
}

}  // namespace

// An empty clock is allowed; the menu then keeps the one it has.
Scene::Scene(ScenePlatform platform, SceneServices neighbours)
    : clock(std::move(platform.clock)),
      drawTarget(std::move(platform.drawTarget)),
      sessionLine(std::move(platform.sessionLine)),
      services(std::move(neighbours)) {
    if (clock) menu.services.clock = clock;  // the results reveal runs on the Scene's clock
}

Scene::~Scene() {
    // A Scene that never drew holds no surface, and releasing one is the only platform work here.
    if (drawTarget && drawTarget->allocated()) drawTarget->release();
}

// The fallback loadLevelMap passes to withLevelLoading: it counts the call under its routine
// number and answers 0, leaving memory untouched.
original::PlayerControlResult Scene::countUnhandledRoutine(original::PlayerControlMemory&, std::uint32_t routine,
                                                           std::uint32_t, std::uint32_t, std::uint32_t) {
    ++routineCounts[routine];
    return 0;
}

original::CarriedLootBlock Scene::carriedLoot() { return original::CarriedLoot(image()).maskedCopy(); }

void Scene::resetCarriedLoot() { original::CarriedLoot(image()).reset(); }

// "L162LEV.MAP" gives "162". An empty stem makes substr throw std::out_of_range, and a stem under
// four characters gives a shorter code.
std::string Scene::levelCode(const std::filesystem::path& levelFile) {
    return levelFile.stem().string().substr(1, 3);
}

void Scene::loadLevelMap() {
    const std::vector<std::uint8_t> file = readInputFile(levelPath);
    // A span owns no bytes, so the file buffer has to live until writeBytes has copied them.
    const std::span<const std::uint8_t> definition = findLevelDefinition(file);

    original::PlayerControlMemory mem = image();
    mem.writeBytes(layout::kLevelDefinition, definition);
    // The level routines find the definition through this stored address, so it is set before they
    // run.
    mem.write32(layout::kLevelDefinitionOffset, layout::kLevelDefinition);
    {
        const original::OriginalHook chain = original::withLevelLoading(
            [this](original::PlayerControlMemory& m, std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                   std::uint32_t a2) { return countUnhandledRoutine(m, routine, a0, a1, a2); });
        original::initLevelHeader(mem, layout::kLevelHeader, chain);
    }
    original::prepareLevelCells(mem, layout::kLevelHeader);

    // Has to follow prepareLevelCells, or the grid would hold the cells as they were before it.
    refreshGridCopy();

    sineTable = original::imageSineTable(mem);

    // The counts and grid size read through this view exist only once initLevelHeader has run.
    const original::LevelHeaderView header(mem);
    displayVertices = readDisplayVertices(mem, header.vertexCount());
    displayFaces = readDisplayFaces(mem, header.vertexCount(), header.faceCount());
    LevelSectors sectors = buildSectors(displayVertices, displayFaces, header.gridWidth(), header.gridHeight());
    faceSectors = std::move(sectors.faceSectors);
    sectorSpheres = std::move(sectors.spheres);
    spawnCells = readSpawnCells(mem);
}

void Scene::placePlayerAtStart() {
    constexpr std::int16_t kStartHealth = 100;
    constexpr std::int16_t kMaximumSpeed = 120;
    constexpr std::int16_t kAcceleration = 9;
    const original::LevelHeaderView header(image());
    // Starts from a blank state, so nothing of an earlier level's player survives.
    player = original::WorldPlayerState{};
    // The offsets come first because findPlayerStart takes them; resolvePlayerCollision later adds
    // them to turn a position into grid coordinates.
    player.offsetX = header.gridOriginX();
    player.offsetZ = header.gridOriginZ();
    const PlayerStart start =
        findPlayerStart(grid, header.startColumn(), header.startRow(), player.offsetX, player.offsetZ);
    player.x = static_cast<std::int16_t>(start.x);
    player.y = static_cast<std::int16_t>(start.y);
    player.z = static_cast<std::int16_t>(start.z);
    player.cellIndex = start.cellIndex;
    player.health = kStartHealth;
    playerSpeed = original::PlayerSpeed{0, kMaximumSpeed, kAcceleration, 1, 0};
    playerByte = 0;
    playerWord = 0;
    playerHalf = 0;
    playerYaw = startYaw(header.startDirection());
    playerPitch = 0;
    respawnX = start.x;
    respawnY = start.y;
    // Held as an unsigned 16-bit value: a z of -100 is stored as 65436.
    respawnZ = static_cast<std::uint16_t>(start.z);
}

// Overwrites gridCells with the image's cell table. After the cells in the image change, this has
// to run again before the grid shows it.
void Scene::refreshGridCopy() {
    original::PlayerControlMemory mem = image();
    const original::LevelHeaderView header(mem);
    const std::uint16_t width = header.gridWidth();
    const std::uint16_t height = header.gridHeight();
    // Widened first, because two 16-bit sizes would multiply as int, which 65535 x 65535
    // overflows.
    gridCells.resize(std::size_t{width} * height);
    original::readGridCells(mem, header.cellTable(), gridCells);
    grid = original::LevelGrid{width, height, gridCells};
}

// Adds to doorModels and levelModels without emptying them, so entries left from another level
// would win over this level's models of the same number.
void Scene::loadLevelModels() {
    for (const auto& [id, data] : readFormChunks(levelPath)) {
        const int n = modelNumber(id);
        // Passes over chunks that are not models, such as "MAP0", whose second character is a
        // letter.
        if (n < 0) continue;
        // Every model chunk is parsed (its errors propagate); a number already taken keeps its first model.
        if (id[0] == 'D') doorModels.emplace(n, readObjModel(data));
        // Doors and level models are numbered apart: "D012" and "L012" are both 12, each in its
        // own map.
        if (id[0] == 'L') levelModels.emplace(n, readObjModel(data));
    }
}

void Scene::loadEggSacs() {
    // Emptied before the early return, so a level without a queen does not keep the last lair's
    // eggs.
    eggSacVertices.clear();
    eggSacFaces.clear();
    if (!survival.runActive || !survival.pack.queen) return;
    const std::filesystem::path lair = levelCode(levelPath) == kQueenArenaCode
                                           ? root / kQueenArenaLevel
                                           : levelPath.parent_path() / kQueenLairFile;
    const FormChunks chunks = readFormChunks(lair);
    const auto map0 = chunks.find("MAP0");
    // Standard libraries word map::at's error differently; reports expect this one everywhere.
    if (map0 == chunks.end()) throw std::out_of_range("map::at:  key not found");
    EggSacGeometry eggs = readEggSacs(map0->second);
    eggSacVertices = std::move(eggs.vertices);
    eggSacFaces = std::move(eggs.faces);
    // Without egg faces no lights are loaded and lairLights stays as it was.
    if (!eggSacFaces.empty()) lairLights.load(lair, root, -1);
}

bool Scene::propBlocksMove(CollisionPoint from, CollisionPoint to) {
    const original::PlayerControlMemory mem = image();
    for (const PropEntry& prop : props) {
        const auto model = propModels.find(static_cast<int>(propModelId(prop.propType, alternatePropModels)));
        // A prop whose model is not loaded or has no vertices blocks nothing.
        if (model == propModels.end() || model->second.vertices.empty()) continue;
        double theta = 0.0;
        double scale = 0.875;
        if (prop.propType == kTurningPropType) {
            const original::ObjectRecordView object(
                mem, original::objectRecordAddress(layout::kObjectTable, prop.objectIndex));
            // A full turn is 4096 units, so 1024 becomes a quarter turn, pi/2. It is read from the
            // image on each call and so follows the object as it turns.
            theta = object.rotation() * 2.0 * std::numbers::pi / 4096.0;
            scale = 1.0;
        }
        if (propFootprintBlocks(prop, propBounds(model->second.vertices, theta, scale), from, to)) return true;
    }
    return false;
}

void Scene::resolvePlayerCollision(std::int32_t oldX, std::int32_t oldY, std::int32_t oldZ) {
    const CollisionPoint old{double(oldX), double(oldY), double(oldZ)};
    const CollisionPoint cur{double(player.x), double(player.y), double(player.z)};
    auto blocked = [&](CollisionPoint from, CollisionPoint to) { return propBlocksMove(from, to) || hitsArenaSpan(from, to); };
    // A free move stands as made, with its height and cell untouched.
    if (!blocked(old, cur)) return;

    // Keep what part of the move is free: x alone first, then z from the new x.
    const double x = blocked(old, {cur.x, cur.y, old.z}) ? old.x : cur.x;
    // From (100, 100) towards (130, 140) with only z blocked, x becomes 130 and z stays 100, so
    // the player slides along the obstacle. With both blocked the player stays at the old x and z.
    const double z = blocked({x, old.y, old.z}, {x, cur.y, cur.z}) ? old.z : cur.z;
    player.x = static_cast<std::int16_t>(x);
    player.z = static_cast<std::int16_t>(z);
    // The grid takes unsigned coordinates: position plus offset must not be negative, or it wraps
    // to a huge value.
    const auto gridX = static_cast<std::uint32_t>(player.x + player.offsetX);
    const auto gridZ = static_cast<std::uint32_t>(player.z + player.offsetZ);
    // The height of the attempted move belongs to another spot, so it is taken anew from the floor
    // at the position kept.
    player.y = grid.floorHeight(gridX, gridZ);
    const std::uint32_t cell = grid.cellIndex(gridX, gridZ);
    if (cell == player.cellIndex) return;
    // player.cellIndex still names the cell left behind, so it is freed before the index changes.
    // Either lookup may give null, and that cell is then passed over.
    if (original::GridCell* left = grid.cellAtIndex(player.cellIndex)) left->occupant = 0;
    if (original::GridCell* entered = grid.cellAtIndex(cell)) entered->occupant = original::kOccupantPlayer;
    player.cellIndex = cell;
}

// Outside a Survival run the spans are ignored, whatever arenaSpans still holds.
bool Scene::hitsArenaSpan(CollisionPoint from, CollisionPoint to) const {
    return survival.runActive && crossesArenaSpan(arenaSpans, from, to);
}

}  // namespace morvath
