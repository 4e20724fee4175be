// The level load: rebuilds the image from the disc executable, places the level, builds the
// Scene's own level data and every per-level component, and fills the hook slots.
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/form_chunks.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/disc_executable.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "original/pickups/pickup_award.h"
#include "original/projectiles/projectile_flight.h"
#include "scene/scene.h"
#include "world/assets/level_tables.h"

namespace morvath {

namespace {

namespace layout = original::layout;

// Image items only the load reads. Nothing in the image fills either table: the music fallback
// gives track 0 (no music), and the prop-model bytes are read only for mission indices that
// the mission table never yields.
struct LevelLoadLayout {
    static constexpr std::uint32_t kMissionIndex = original::ProjectileFlightLayout::kMissionIndex;
    static constexpr std::uint32_t kMusicFallback = 708348;    // u16 per mission index 0..44
    // The base belongs to mission index 0, as load adds the whole index to it: mission 35 reads
    // byte 618182.
    static constexpr std::uint32_t kAlternateProps = 618147;   // u8 per mission index 35..44
};

// Indices from 45 up are stored in the image as mission 0, so code that uses the stored index as a
// table offset stays within 0..44.
constexpr std::uint32_t kMissionIndexLimit = 45;
constexpr std::uint32_t kFirstPropMission = 35;
constexpr std::uint32_t kLastPropMission = 44;
constexpr std::int32_t kStageTwoTrack = 20;
constexpr std::uint32_t kFinaleStage = 4;
constexpr std::uint8_t kQueenKind = 7;
constexpr std::uint16_t kAllWeaponsRounds = 100;
constexpr std::uint16_t kAllWeaponsClips = 10;
constexpr std::uint16_t kWeaponCount = 5;

constexpr const char* kDiscFolder = "GameData/PS1/CD";
constexpr const char* kQueenArenaCode = "162";
constexpr const char* kQueenArenaFolder = "GameData/PS1/CD/SECT12";

// Three level files that load treats as variants of one map. Unless an exact load is asked for,
// each of them is opened as L113LEV.MAP with the lighting variants on.
bool isVariantStem(const std::string& stem) { return stem == "L113LEV" || stem == "L114LEV" || stem == "L115LEV"; }

// Model chunks M<number> of a bundle into `models`; the first model of a number stays.
void readModelBundle(const std::filesystem::path& bundle, std::map<int, ObjModel>& models) {
    // The Scene reuses the same maps for each level, so models left from the previous load must go
    // first.
    models.clear();
    for (const auto& [id, data] : readFormChunks(bundle)) {
        if (id.size() != 4 || id[0] != 'M') continue;
        int n = 0;
        // Reading stops at the first character that is not a digit, so a chunk "M012" gives 12 and
        // "M7  " gives 7. An id with no digit after the M gives 0.
        for (std::size_t i = 1; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i) n = n * 10 + (id[i] - '0');
        // The test comes before readObjModel, so a repeated number costs no parsing.
        if (!models.contains(n)) models.emplace(n, readObjModel(data));
    }
}

}  // namespace

// Links are followed, but a folder already walked (a link back to a parent) is not entered again,
// so link cycles end.
std::vector<std::filesystem::path> findLevelFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::set<std::filesystem::path> walked;
    // The pending list works as a stack and replaces recursion: each folder found is pushed and
    // walked later.
    std::vector<std::filesystem::path> pending{folder};
    while (!pending.empty()) {
        const std::filesystem::path dir = pending.back();
        pending.pop_back();
        // The canonical path resolves links, so two routes to one folder compare equal. It throws
        // when the folder does not exist, which ends the search with an exception.
        if (!walked.insert(std::filesystem::canonical(dir)).second) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.is_directory()) {
                // is_directory follows links, so linked folders are queued too; the walked set
                // above is what stops a cycle.
                pending.push_back(entry.path());
            } else if (entry.is_regular_file() && entry.path().extension() == ".MAP") {
                found.push_back(entry.path());
            }
        }
    }
    // Directory iteration has no defined order. Sorting makes the list, and with it levelIndex,
    // the same on each run with the same files.
    std::sort(found.begin(), found.end());
    return found;
}

// Order matters throughout: the image is rebuilt first, then the map and mission write to it, then
// the components read it. levelLoaded turns true only near the end, so a load that throws leaves
// it false. The result is the weapon held at the start.
std::uint32_t Scene::load(bool exact) {
    levelLoaded = false;
    menu.exterminationActive = exterminationStage != 0;
    // A running playback keeps its file and cues across the load; otherwise the replay in progress
    // is closed and its cues are dropped.
    if (!replayPlayingBack) {
        replayFile.finish();
        replayCues.clear();
    }
    menu.achievements.clearLevelTallies();
    // Going to a map other than the pack's own ends the run and records it as quit. The test uses
    // the path as requested, before the variant redirect below can change it.
    if (survival.runActive && levelPath != survival.pack.mapPath) {
        if (services.gameModes) services.gameModes->appendSurvivalHistory("Quit");
        survival = SurvivalState{};
    }
    if (services.render) services.render->clearTextureCache();

    // The disc is searched once and the list is kept for later loads. An empty result is searched
    // again next time.
    if (installedLevels.empty()) {
        installedLevels = findLevelFiles(root / kDiscFolder);
        playableLevels.clear();
        for (const auto& level : installedLevels) {
            const std::string stem = level.stem().string();
            // These two are reached through L113LEV, so they are left out of the playable list but
            // stay in the installed one.
            if (stem != "L114LEV" && stem != "L115LEV") playableLevels.push_back(level);
        }
    }

    fontBundleFont.loadFontBundle(root);
    panelFont.load(root);

    // Taken before the redirect, so the mission, sounds and music follow the level asked for,
    // while mapCode further down names the map that is really opened.
    const std::string requestedCode = levelCode(levelPath);
    const bool variants = !exact && isVariantStem(levelPath.stem().string());
    if (variants) levelPath = levelPath.parent_path() / "L113LEV.MAP";

    const auto installed = std::find(installedLevels.begin(), installedLevels.end(), levelPath);
    // A level that is not in the installed list gets index 0, the same value as the first
    // installed level.
    levelIndex = installed == installedLevels.end() ? 0 : static_cast<std::int32_t>(installed - installedLevels.begin());

    levelFadeActive = false;
    levelFadeTicks = 0;
    levelFadeStep = 0;
    banner = OnScreenMessage{};
    photo.active = false;
    composer = FrameComposerState{};

    // The variants must load before the lights, because the lights' last argument depends on
    // whether variants are enabled: 0 if they are, -1 if not.
    lightingVariants.load(levelPath, variants);
    levelLights.load(levelPath, root, lightingVariants.enabled != 0 ? 0 : -1);

    // The rebuild comes before the steps that write level data, since those writes belong in the
    // new image.
    original::buildImageFromDisc(image(), root);
    loadLevelMap();
    // The old enemy object goes now; its successor is made further down, once the mission and the
    // spawn table edits are in the image.
    enemies.reset();
    placePlayerAtStart();

    enemyStarts.clear();
    routineCounts.clear();
    levelCounter = 0;
    levelCounter32 = 0;
    doorModels.clear();
    levelModels.clear();
    loadLevelModels();
    const std::string mapCode = levelCode(levelPath);

    original::PlayerControlMemory mem = image();
    mission.load(mem, root, requestedCode);
    // The set of logged names keeps the message to one per still, however often the level is
    // reloaded.
    if (const std::string still = Mission::briefingStillName(requestedCode);
        mission.still.pixels.empty() && missingStillsLogged.insert(still).second && sessionLine) {
        sessionLine("Briefing picture GameData/PS1/Decoded/" + still +
                    ".rgba is not installed: the mission brief is shown on black");
    }
    // Only the image copy is limited. mission.missionIndex keeps its value, which is why the later
    // table reads test their own ranges.
    mem.write32(LevelLoadLayout::kMissionIndex, mission.missionIndex < kMissionIndexLimit ? mission.missionIndex : 0);

    // A Survival run on the Queen arena takes its textures from a fixed folder instead of the one
    // beside the map.
    const std::filesystem::path textureFolder =
        survival.runActive && mapCode == kQueenArenaCode ? root / kQueenArenaFolder : levelPath.parent_path();
    levelTextures.load(textureFolder / (mapCode + "GFX.BIN"), -1);
    loadEggSacs();
    loadTextureAnimations(textureAnimationGroups, mem, textureAnimationFrames);

    // The engine is created on the first load that can make one and then reused; without a
    // factory, audio stays null and the sound steps are skipped.
    if (!audio && services.makeAudioEngine) audio = services.makeAudioEngine();
    if (audio) {
        audio->cueHook = [this](const KelvarinAudio::ReplayCue& cue) { recordReplayCue(cue); };
        audio->setMusicEnabled(false);
    }

    // Extermination stage 2 has a fixed track. Elsewhere the level's own track is tried first,
    // then the image table for mission indices up to 44, and beyond that the track is -1.
    std::int32_t musicTrack = kStageTwoTrack;
    if (exterminationStage != 2) {
        musicTrack = levelMusicTrack(root, requestedCode);
        if (musicTrack < 0) {
            musicTrack = mission.missionIndex <= kLastPropMission
                             ? mem.read16(LevelLoadLayout::kMusicFallback + 2 * mission.missionIndex)
                             : -1;
        }
    }
    // Kept because updateMusic starts this track again when the player leaves the menu for the
    // level.
    levelMusic = musicTrack;
    if (audio) {
        audio->loadLevelSounds(root, requestedCode, musicTrack, survival.runActive || exterminationStage != 0,
                               survival.isDirovRavoder());
    }

    const original::LevelHeaderView header(mem);
    // Loading the run's own map restarts the run: the skulls and the pack are carried into a fresh
    // state, and the kills, waves and timers start over. The One Life skull overrides the pack's
    // number of lives.
    if (survival.runActive) {
        SurvivalState fresh;
        fresh.skullMask = survival.skullMask;
        fresh.pack = survival.pack;
        fresh.runActive = true;
        fresh.runFlag = true;
        fresh.setupPending = true;  // the director sets the run up on the first rules step
        fresh.lives = (fresh.skullMask & skullBit(Skull::OneLife)) != 0 ? 1 : fresh.pack.lives;
        survival = std::move(fresh);
        // The entries are changed before the enemy object is built and set up from the same image.
        if (survival.pack.isNotExterminate()) {
            for (std::uint16_t n = 0; n < header.spawnCount(); ++n) {
                const auto entry = original::SpawnEntry::at(mem, header.spawnTable(), static_cast<std::int16_t>(n));
                entry.setCounter(0);
                entry.setTarget(1);
            }
        }
    }
    if (exterminationStage == kFinaleStage) {
        // The count is tested first, so entry 1 is not read from a table that has no second entry.
        if (header.spawnCount() <= 1 || original::SpawnEntry::at(mem, header.spawnTable(), 1).kind() != kQueenKind) {
            throw std::runtime_error("Extermination finale needs a Queen spawn");
        }
        original::SpawnEntry::at(mem, header.spawnTable(), 1).setTarget(1);
    }

    // An entry outside the grid is never spawned (spawnEnemyRecord refuses it); say so once.
    for (std::uint16_t n = 0; n < header.spawnCount(); ++n) {
        const auto entry = original::SpawnEntry::at(mem, header.spawnTable(), static_cast<std::int16_t>(n));
        if (sessionLine && !original::spawnEntryInsideGrid(mem, entry.address())) {
            sessionLine(levelPath.filename().string() + ": spawn entry " + std::to_string(n) + " (column " +
                        std::to_string(entry.column()) + ", row " + std::to_string(entry.row()) +
                        ") lies outside the " + std::to_string(header.gridWidth()) + " by " +
                        std::to_string(header.gridHeight()) + " grid and is skipped");
        }
    }

    enemies = std::make_unique<KelvarinEnemies>(mem, root);
    enemies->setupLevelEnemies(difficulty);
    enemies->skullMask = survival.runActive ? survival.skullMask : 0;
    enemies->queensRevengeRun = survival.isDirovRavoder();
    enemies->soundAtObjectHook = [this](std::uint32_t sound, std::uint32_t object) { playSoundAtObject(sound, object); };

    // The doors load before the logic, which is given them.
    doors.load(mem, doorHeight(mapCode));
    weapons.loadPanelGraphics(mem, root, mapCode.starts_with("3"));
    logic.load(mem, doors, exterminationStage != 0 || mapCode == "331");
    pickups.load(mem);
    levelObjects.load(mem, requestedCode == "161");
    levelObjects.pickupHook = [this](std::uint32_t a, std::uint32_t b) { spawnPickupAtObject(a, b); };
    levelObjects.enemySpawnHook = [this](std::uint32_t a, std::uint32_t b) { spawnEnemyAtObject(a, b); };
    levelObjects.routineHook = [this](std::uint32_t a, std::uint32_t b) { runObjectRoutine(a, b); };
    levelObjects.soundHook = [this](std::uint32_t sound) { playObjectSound(sound); };

    loadTickMs = clock->tickMs();
    loadTickFlag = false;
    installLevelHooks();

    readModelBundle(root / kDiscFolder / "GFX" / "OBJ3D.BND", propModels);
    panelTextures0.load(root / kDiscFolder / "LANGUAGE" / "PNL0GFXU.BND", -1);
    panelTextures1.load(root / kDiscFolder / "LANGUAGE" / "PNL1GFXU.BND", -1);
    // Maps whose code starts with 3 use the alternate props outright. Others read the byte table,
    // and the range test before it keeps the read within missions 35..44.
    alternatePropModels = mapCode.starts_with("3") ||
                          (mission.missionIndex >= kFirstPropMission && mission.missionIndex <= kLastPropMission &&
                           mem.read8(LevelLoadLayout::kAlternateProps + mission.missionIndex) != 0);
    explosionTextures.load(root / kDiscFolder / "GFX" / "EXPLGFX.BND", -1);
    // Black becomes fully transparent: 0xFF000000 turns into 0, while the faintest colour, such as
    // 0xFF000001, is kept.
    for (auto& [key, pixels] : explosionTextures.images) {
        for (std::uint32_t& pixel : pixels) {
            if ((pixel & 0x00FFFFFF) == 0) pixel = 0;
        }
    }
    pickupTextures.load(root / kDiscFolder / "GFX" / "PICKGFX.BND", -1);
    readModelBundle(root / kDiscFolder / "GFX" / "PICKMOD.BND", pickupModels);
    viewFlags = 0;
    refreshGridCopy();

    // Granted weapons are for solo play outside Survival. The rounds are written to the image, so
    // the weapons object has to refresh its own view afterwards.
    if (!coopSessionActive && !survival.runActive && menu.weaponsGranted) {
        for (std::uint16_t w = 0; w < kWeaponCount; ++w) original::givePickup(mem, w, kAllWeaponsRounds, kAllWeaponsClips);
        weapons.refreshRounds();
    }
    resetCarriedLoot();
    // The player starts on this cell without stepping onto it, so the visit is reported here. It
    // can change the cell's flags after the grid was copied, hence the single-cell update below.
    const std::uint32_t startCell = header.cellTable() + original::GridCellLayout::kSize * player.cellIndex;
    mission.visitCell(startCell);
    if (player.cellIndex < gridCells.size()) {
        gridCells[player.cellIndex].flags = mem.read8(startCell + original::GridCellLayout::kFlags);
    }

    // Taken after any granted weapons, so the starting loot includes them.
    levelStartLoot = carriedLoot();
    levelStartWeapon = weapons.weapon;
    levelLoaded = true;
    return levelStartWeapon;
}

int Scene::doorHeight(const std::string& mapCode) const {
    // Tested first, so an Extermination run on map 111 uses 1920 and not 960.
    if (exterminationStage != 0) return 1920;
    if (mapCode == "111" || mapCode == "112") return 960;
    return 1376;
}

}  // namespace morvath
