#pragma once
// The one game-world object: the mapped image, the level's own data, every per-level component,
// the front end, the audio engine, replays and movies, the banner, photo mode and what the frame
// composer draws from. An ordinary class: the program owns one, self-checks and co-op tests build
// more, and nothing ties an instance to a global.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/kelvarin_audio.h"
#include "enemies/kelvarin_enemies.h"
#include "enemies/weapons/kelvarin_weapons.h"
#include "original/image/player_control_memory.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"
#include "original/player/player_movement.h"
#include "original/runtime/hook_chain.h"
#include "platform/diagnostics/session_log.h"
#include "platform/system/clock.h"
#include "platform/video/draw_target.h"
#include "render/movie_player.h"
#include "render/frame_rate_meter.h"
#include "render/photo/photo_mode_state.h"
#include "render/raster/frame_statistics.h"
#include "render/render_services.h"
#include "scene/coop_player.h"
#include "scene/game_modes.h"
#include "scene/menu.h"
#include "scene/replay_file.h"
#include "scene/survival_waves.h"
#include "world/assets/obj_model.h"
#include "world/assets/texture_set.h"
#include "world/collision/player_collision.h"
#include "world/level/kelvarin_doors.h"
#include "world/level/kelvarin_logic.h"
#include "world/level/level_map.h"
#include "world/level/level_objects.h"
#include "world/level/texture_animation.h"
#include "world/lighting/level_lights.h"
#include "world/lighting/lighting_variants.h"
#include "world/mission/mission.h"
#include "world/pickups/kelvarin_pickups.h"

namespace morvath {

// The platform objects a Scene holds; the defaults are the host clock, a memory draw target and
// the run's session log.
struct ScenePlatform {
    std::shared_ptr<const plat::MillisecondClock> clock = std::make_shared<plat::SteadyMillisecondClock>();
    std::unique_ptr<plat::DrawTarget> drawTarget = std::make_unique<plat::MemoryDrawTarget>();
    std::function<void(std::string_view line)> sessionLine = [](std::string_view line) { plat::logSessionLine(line); };
};

// The neighbouring subsystems the Scene calls. Each implements its interface; tests hand in
// recording doubles. Pointers are not owned and may stay null where a subsystem is absent (no GPU
// renderer, a self-check without menus).
struct SceneServices {
    RenderServices* render = nullptr;
    MenuScreens* menuScreens = nullptr;
    GameModeServices* gameModes = nullptr;
    // Makes the audio engine on the first level load; empty: no sound.
    std::function<std::unique_ptr<KelvarinAudio>()> makeAudioEngine;
};

// The banner: one line of text and a countdown in simulation ticks.
struct OnScreenMessage {
    std::uint32_t countdown = 0;
    std::wstring text;
};

// Values the frame composer keeps in the Scene between frames.
struct FrameComposerState {
    std::uint32_t word0 = 0;
    std::uint32_t word1 = 157;
    std::uint32_t word2 = 154;
    std::uint32_t word3 = 155;
    std::vector<std::uint32_t> list0;
    std::pair<std::int32_t, std::int32_t> pairA{-1, 0};
    std::pair<std::int32_t, std::int32_t> pairB{0, -1};
    std::uint32_t word4 = 0;
    std::string text0;
    std::string text1;
    std::vector<std::uint32_t> list1;
    std::vector<std::uint32_t> list2;
    std::vector<std::uint32_t> list3;
    std::uint32_t word5 = 0;
    std::uint16_t half0 = 0;
    std::uint16_t half1 = 0;
};

// Every regular file ending in ".MAP" under `folder` (searched recursively), sorted: the installed
// level files.
std::vector<std::filesystem::path> findLevelFiles(const std::filesystem::path& folder);

class Scene {
public:
    explicit Scene(ScenePlatform platform = {}, SceneServices services = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    original::PlayerControlMemory image() { return mappedGameData.view(); }

    // The 50 carried-loot bytes with the level-only fields cleared; the image is not changed.
    original::CarriedLootBlock carriedLoot();
    // Clears the level-only fields of the carried loot in the image.
    void resetCarriedLoot();

    // Innermost function of the level-loading chain: counts the routine and answers 0.
    original::PlayerControlResult countUnhandledRoutine(original::PlayerControlMemory&, std::uint32_t routine,
                                                        std::uint32_t a0, std::uint32_t a1, std::uint32_t a2);

    // The level code of a level file: characters 2..4 of its stem ("111" for L111LEV.MAP); an
    // empty stem throws std::out_of_range.
    static std::string levelCode(const std::filesystem::path& levelFile);

    // Steps of the level load that read the level map, in this order:
    // reads and checks MAP0 of `levelPath`, places it at 0x100000, runs the level routines and
    // builds the grid copy, the sine copy, display vertices and faces, sectors and spawn cells;
    void loadLevelMap();
    // parses the level file's door (D...) and level (L...) models into the cleared model maps;
    void loadLevelModels();
    // the egg sacs of the Queen's lair in a Survival run with the queen key, else none.
    void loadEggSacs();
    // puts the player on the level's start (or the nearest interior cell), facing its direction;
    void placePlayerAtStart();
    // Copies the image's cell table into the grid copy again.
    void refreshGridCopy();

    // Collision of the player step with Extermination props and the Survival throne shape:
    // undoes or slides the blocked part of the move from the old position to the player's.
    void resolvePlayerCollision(std::int32_t oldX, std::int32_t oldY, std::int32_t oldZ);
    bool propBlocksMove(CollisionPoint from, CollisionPoint to);
    bool hitsArenaSpan(CollisionPoint from, CollisionPoint to) const;

    // Appends a movie name to the back of the queue while movies are enabled; nothing otherwise.
    void queueMovie(const std::string& name);
    // Keeps the music in step with the screen: the front-end menu without a game plays track 2,
    // play and the pause menu the level's track (silent while the mission brief shows). Loads a
    // track only when the screen changes between menu and play. Throws on a broken music file.
    void updateMusic();

    // One simulation step of 1/30 s (scene_tick.cpp): `move` and `strafe` are axes in -1..1,
    // `run` the run button.
    void tick(double move, double strafe, bool run);
    // The tick's steps; tick runs them and names the level in any error they raise.
    void tickSteps(double move, double strafe, bool run);
    // The keep-open filter of the doors: the other co-op player stands within reach of the door.
    bool teammateNearDoor(const KelvarinDoor& door) const;
    // The player step's report of floor effects and of every other routine it runs.
    void handleFloorRoutine(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                            original::WorldPlayerState& state, original::LevelGrid& cells);
    // Steps of the tick.
    void finishExitFade();
    void recordEnemyStarts();
    void stepFootsteps(double move, double strafe, bool running);
    void writePlayerToImage();
    // A co-op guest is the player being stepped.
    bool guestActive() const;

    // Survival rules, once per simulation step after the tick: the run's end, the Queen's hiss,
    // timed supplies, kills and drops, the spawn doors, the wave spawner and the end of each wave.
    void tickRules();
    void startSurvivalWave(std::uint32_t wave);
    bool spawnSurvivalEnemy(std::uint32_t kind, std::uint32_t strength, std::uint32_t x, std::uint32_t z,
                            int direction);
    void placeSurvivalSupplies(bool forced);
    void dropWaveSupplies();
    void dropQueenSupplies(std::int32_t x, std::int32_t z);
    // Places a supply pickup on an arena cell unless `limit` pickups lie on the level already or
    // one lies on that cell; false when nothing was placed.
    bool placeSupplyAt(SupplyEntry entry, std::int32_t x, std::int32_t z, std::uint32_t limit);
    // Removes corpses the run has seen (those that died before wave `beforeWave`, all for 0), at
    // most `limit` of them.
    void clearDeadEnemies(std::uint32_t beforeWave, std::uint32_t limit);

    // Members in construction order; destruction runs in reverse.
    std::uint32_t exterminationStage = 0;  // 0 outside Extermination, 1..4 inside
    std::uint32_t exterminationWord = 0;
    FrameComposerState composer;

    ReplayFile replayFile;
    std::vector<KelvarinAudio::ReplayCue> replayCues;
    bool replayRecording = false;
    bool replayPlayingBack = false;
    bool coopCampaign = false;  // a co-op campaign runs (or a co-op replay plays)
    std::string replayName;

    // Slots only the co-op runtime fills.
    std::function<void(double move, double strafe, bool run)> coopTickHook;
    std::function<void()> playerStepHook;
    std::function<void(std::uint32_t sound, bool queued)> soundPlayedHook;
    bool coopPlayerStepInProgress = false;
    bool worldLogicEnabled = true;
    bool enemiesEnabled = true;
    std::function<void(std::uint32_t)> activateOwnerHook;
    std::function<void(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)> spawnPickupHook;

    bool coopSessionActive = false;
    std::uint32_t coopLocalRole = 0;
    std::uint32_t coopActivePlayer = 0;
    CoopPlayerLocation coopPlayers[2];
    std::function<bool(bool forced)> coopExitHook;
    CoopScore coopScore;
    std::uint32_t coopDownCounter = 0;  // steps one player has been down with no enemy near the other
    std::uint32_t muzzleFlash = 0;      // the muzzle-flash countdown; co-op swaps it per player

    double frameRate = -1.0;  // no frame measured yet

    MoviePlayer moviePlayer;
    std::deque<std::string> movieQueue;  // names such as "INTRO", first in first out
    bool moviesEnabled = false;          // ordinary runs queue movies; self-checks do not
    bool moviePlaying = false;           // a movie from the queue is open and shown

    // What updateMusic applied last; every level load sets both to 0.
    std::uint8_t menuMusicState = 0;  // 1: the front-end menu's music, 0: the level's
    std::uint8_t musicState = 0;      // the enabled state

    original::MappedGameData mappedGameData;

    std::vector<original::GridCell> gridCells;
    original::LevelGrid grid;  // view over gridCells

    original::WorldPlayerState player;
    original::PlayerSpeed playerSpeed;
    std::uint8_t playerByte = 0;
    std::uint32_t playerWord = 0;
    std::uint16_t playerHalf = 0;

    original::SineTableCopy sineTable{};  // copied from the image by every load

    std::vector<RenderVertex> displayVertices;
    std::vector<DisplayFace> displayFaces;
    std::vector<std::pair<std::int32_t, std::int32_t>> spawnCells;

    std::map<std::uint32_t, std::uint32_t> routineCounts;  // console routine id -> calls

    std::filesystem::path root;
    std::filesystem::path levelPath;
    std::filesystem::path saveFolderOverride;  // empty: the default user folder

    std::int32_t playerYaw = 0;
    std::int32_t playerPitch = 0;
    std::uint64_t levelCounter = 0;
    std::uint32_t levelCounter32 = 0;

    std::map<int, ObjModel> doorModels;
    std::map<int, ObjModel> propModels;
    std::map<int, ObjModel> levelModels;
    std::map<int, ObjModel> pickupModels;

    TextureSet explosionTextures;
    TextureSet panelTextures0;
    TextureSet panelTextures1;
    TextureSet pickupTextures;

    bool alternatePropModels = false;
    bool levelFadeActive = false;
    std::uint32_t levelFadeTicks = 0;
    std::uint32_t levelFadeStep = 0;

    Menu menu;
    BitmapFont fontBundleFont;
    BitmapFont panelFont;
    FrameRateMeter frameRateMeter;  // fed by the main loop after each presented frame
    LevelObjects levelObjects;
    Mission mission;
    std::uint32_t difficulty = 1;  // 0..2
    KelvarinLogic logic;
    LightingVariants lightingVariants;
    LevelLights levelLights;
    KelvarinPickups pickups;
    TextureSet levelTextures;  // <code>GFX.BIN
    KelvarinDoors doors;
    KelvarinWeapons weapons;
    std::unique_ptr<KelvarinAudio> audio;  // created by the first level load

    std::vector<std::filesystem::path> playableLevels;
    std::vector<std::filesystem::path> installedLevels;

    std::uint64_t loadTickMs = 0;
    bool loadTickFlag = false;

    original::CarriedLootBlock levelStartLoot{};
    std::uint32_t levelStartWeapon = 0;
    std::int32_t levelIndex = 0;

    std::uint8_t viewFlags = 0;
    OnScreenMessage banner;

    std::vector<std::uint32_t> textureAnimationFrames;
    std::vector<TextureAnimationGroup> textureAnimationGroups;

    std::unique_ptr<KelvarinEnemies> enemies;  // replaced by every level load

    std::uint8_t mouseFlags = 0;
    std::uint32_t mouseCounter = 0;

    // The frame composer's values: the last frame's focal length (pixels), the lowest screen row
    // the weapon covered (-1: none), the part of the current step elapsed (1.0: the last step's
    // state as it is) and whether frames are drawn between the last two steps at all.
    double focalLength = 921.6;
    std::int32_t weaponLowestRow = -1;
    double interpolation = 1.0;  // between the last two steps
    bool interpolationEnabled = false;
    FrameStatistics frameStatistics;  // of the last composed frame

    std::int32_t respawnX = 0;
    std::int32_t respawnY = 0;
    std::uint16_t respawnZ = 0;

    struct EnemyStart {
        std::int32_t x = 0, y = 0, z = 0;
    };
    std::map<std::uint32_t, EnemyStart> enemyStarts;  // by EnemyRecord address

    PhotoModeState photo;

    std::vector<SectorSphere> sectorSpheres;

    std::shared_ptr<const plat::MillisecondClock> clock;
    std::unique_ptr<plat::DrawTarget> drawTarget;
    std::function<void(std::string_view line)> sessionLine;
    SceneServices services;

    std::vector<std::int32_t> faceSectors;  // per display face

    // Read by the frame composer: level faces whose sector lies outside the view are skipped, and
    // on the GPU opaque faces go straight to the renderer without becoming draw items.
    bool regionCulling = true;
    bool fastOpaque = true;

    std::vector<RenderVertex> eggSacVertices;
    std::vector<DisplayFace> eggSacFaces;
    LevelLights lairLights;

    std::vector<PropEntry> props;  // filled by the Extermination set-up
    ArenaSpans arenaSpans;         // the Survival arena's throne shape

    SurvivalState survival;

    // The simulation step's own state (scene_tick.cpp).
    std::uint32_t fadeInCounter = 0;     // the world brightens from black while it counts
    bool elevatorTransfer = false;       // the exit fade ends on the transfer elevator
    std::uint32_t queenDeadCounter = 0;  // ticks since the lair's Queen fell
    bool useConsumed = false;            // an access panel took the use action
    std::uint32_t worldTickCounter = 0;
    std::uint32_t footstepCounter = 0;
    std::uint32_t stepCount = 0;
    double bobPhase = 0.0;
    double bobAmplitude = 0.0;
    double previousBobPhase = 0.0;
    double previousBobAmplitude = 0.0;
    // The view angles of the step before, for drawing between two replay steps.
    std::int32_t previousYaw = 0;
    std::int32_t previousPitch = 0;
    std::vector<original::GridCell> wallessCells;  // the walk-through-walls cheat's grid
    std::vector<std::uint32_t> tickEnemyList;      // the active enemies, reused every step and rules step
    std::vector<std::uint32_t> sortedEnemyList;    // the same, sorted, for the start-position map
    std::vector<TrackerBlip> tickBlips;             // the motion tracker's blips, reused every step

    // Per-group scratch of the Survival rules, kept so a step allocates nothing once warm.
    struct SurvivalGroupScratch {
        std::uint32_t inside = 0;  // living enemies in the group's cells or doorway
        bool playerInside = false;
        bool spawned = false;      // in this spawn pass
        std::vector<std::uint8_t> cellTaken;
    };
    std::vector<SurvivalGroupScratch> survivalGroups;

    // The level load (scene_load.cpp). Loads the level at `levelPath` in the mode the Scene and the
    // Survival state describe; returns the selected weapon slot. Not transactional: a throw leaves
    // the Scene partly loaded, with no enemy component when it came before the component was made.
    std::uint32_t load(bool exact);
    // Fills the hook slots of every component with closures that capture only this Scene.
    void installLevelHooks();
    // 1920 in Extermination; else 960 for the map codes "111" and "112", 1376 for the others.
    int doorHeight(const std::string& mapCode) const;
    std::int32_t levelMusic = -1;  // the music track the last load chose, -1 = none
    // The briefing stills found missing so far: each is named once in the session log.
    std::set<std::string> missingStillsLogged;
    // Set when a load completes, cleared when the next one begins: false while no level is loaded
    // or a load threw part-way and left the level half-built, which must then not be played on.
    bool levelLoaded = false;

    // Hooks (scene_hooks.cpp): what the components reach through their slots.
    void recordReplayCue(const KelvarinAudio::ReplayCue& cue);
    void playSoundAtObject(std::uint32_t sound, std::uint32_t object);
    void spawnPickupAtObject(std::uint32_t object, std::uint32_t entry);
    void spawnEnemyAtObject(std::uint32_t object, std::uint32_t entry);
    void runObjectRoutine(std::uint32_t object, std::uint32_t argument);
    void playObjectSound(std::uint32_t sound);
    bool exitAllowed();
    void playPickupSound(std::uint32_t sound);
    void dropEnemyItem(std::uint32_t enemy);
    void advancePickupPlacement(std::uint32_t amount, std::uint32_t entry);
    void playLogicSound(std::uint32_t sound);
    void advanceEnemyTrigger(std::uint32_t amount, std::uint32_t entry);
    void advanceTextureGroup(std::uint32_t amount, std::uint32_t group);
    void enterCellTrigger(std::uint32_t entity);
    void runLevelAction(std::uint32_t action);
    void updateObjectEmitter(std::uint32_t object, std::uint32_t sound, float volume, float pan, bool on);
    void showBanner(const std::wstring& text);
    void addExplosion(int x, int y, int z);
    void stepLightState(std::uint32_t amount, std::uint32_t light);
    // A sound at full volume, centred; nothing without an audio engine.
    void playCentred(std::uint32_t sound);

    // Level and mode rules (level_rules.cpp).
    bool tryExitLevel(bool forced);
    void handlePlayerDeath();
    bool isDeckClear();
    // Why the squad may not board yet: "RECOVER ALL ID TAGS FIRST", "CLEAR THE DECK FIRST" or
    // "DEFEAT THE QUEEN BEFORE BOARDING", the first that applies; none when it may.
    std::optional<std::wstring> exterminationGateText();
    // The living creatures (kinds 2..6) still on the deck.
    std::uint32_t deckCreaturesLeft();
    std::uint16_t applyCarriedLoot(const original::CarriedLootBlock& block, std::uint32_t weapon);
    std::uint32_t findContainerAtCell(std::uint32_t cell);
    int idTagInContainer(std::uint32_t object);
    void flagGridCell(std::uint32_t cell);

    // The exit fade, the player's requests and the Extermination state the rules read and set.
    bool missionPassed = false;  // the mission-complete prompt is up; Enter then opens the results
    // The mission brief's typing: set when a key reveals it whole; the clock's tick it began at.
    bool briefRevealed = false;
    std::uint64_t briefStartTick = 0;
    bool developerOverlay = false;  // the frame composer's developer overlay (F9)
    bool exitFadeActive = false;
    std::uint32_t exitFadeCounter = 0;
    bool fireHeld = false;
    bool useRequest = false;
    bool throwRequest = false;
    std::uint32_t fireCooldown = 0;
    std::int32_t oldX = 0, oldY = 0, oldZ = 0;  // the player's position at the start of the step
    std::wstring exterminationStatus;
    std::vector<ExterminationTag> exterminationTags;
    std::vector<AccessPanel> accessPanels;
    std::vector<std::uint8_t> deckParts;  // per cell, row-major: 1 the arrival part, 2 the exit elevator's
    std::int32_t exitElevatorCell = -1;   // the elevator back to the arrival part, -1 = none
    std::uint32_t exitElevatorFacing = 0; // 0..7, the player's facing when placed there
    std::wstring exitElevatorName;        // where it goes
    std::int32_t arrivalElevatorCell = -1;  // where a ride from the exit elevator ends, -1 = none
    std::uint32_t arrivalElevatorFacing = 0;
    std::wstring arrivalElevatorName;
    std::wstring lastElevatorMessage;     // the banner of the last ride
    std::int32_t objectiveCell = -1;      // the deck's objective cell (kept, no rule reads it), -1 = none
    std::int32_t boardingCell = -1;       // where the squad boards once the deck is done, -1 = none
    bool queenReleased = false;           // the Queen's Lair's Queen is in play
    bool useHeld = false;                 // the use key is held (a downed Handler is revived by holding it)
    std::uint32_t reviveTarget = 0;       // the Handler being revived (EnemyRecord address), 0 = none
    std::uint32_t reviveTicks = 0;        // steps the use key has been held on it
    std::vector<ExterminationProp> exterminationProps;
    std::array<std::int32_t, 3> exterminationPropTextures{};  // the stage's prop textures 1..3
    std::uint32_t queenRecord = 0;      // the Queen's EnemyRecord address, 0 = none
    std::int32_t elevatorCell = -1;     // -1 = none
    std::vector<std::uint8_t> cellMarkers;  // per cell; 1 = elevator transfer cell
    MissionStats lastStats;
};

}  // namespace morvath
