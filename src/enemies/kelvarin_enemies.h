#pragma once
// The enemy component: one per level load, owned by the Scene. It composes the hook chain through
// which the program runs the console game's enemy, combat, projectile, weapon and task routines,
// answers the innermost routines itself (or through its hook slots), filters the damage the
// player takes, keeps the enemy roster consistent when the program changes it, and turns the
// disc's enemy bundles into sprite images.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory_resource>
#include <set>
#include <string>
#include <vector>

#include "enemies/enemy_chain.h"
#include "enemies/tick/enemy_routes.h"
#include "enemies/sprites/sprite_image.h"
#include "original/image/player_control_memory.h"
#include "original/player/player_movement.h"
#include "original/projectiles/enemy_hit_index.h"
#include "original/runtime/hook_chain.h"

namespace morvath {

// A shot tracer in flight, in world units; advanced 768 units a tick and drawn by the composer.
struct TracerSegment {
    std::int16_t x0 = 0, y0 = 0, z0 = 0;  // start
    std::int16_t x1 = 0, y1 = 0, z1 = 0;  // end
    std::uint32_t age = 0;                // ticks, 0 when pushed
};
static_assert(sizeof(TracerSegment) == 16);

// The player's position as the image holds it: i16 world units from the grid origin.
struct PlayerPosition {
    std::int16_t x = 0, y = 0, z = 0;
};

// Survival skulls the enemy component applies, by bit index of its skull mask.
enum class Skull : std::uint32_t {
    Acid = 0,            // enemy acid deals twice the damage
    Crippled = 1,        // the player moves at three quarters of the speed
    BrokenVisor = 2,     // the gameplay HUD is hidden
    GunMalfunction = 3,
    Exoskeleton = 4,     // enemies spawn with 25% more health
    TriggerFinger = 5,   // weapons fire and animate faster
    ElectricBoots = 6,   // the player moves at twice the speed
    InfiniteAmmo = 7,
    Shrunk = 8,          // enemies spawn half or double size
    RocketMan = 9,
    OneLife = 10,
    NoResupply = 11,     // only the run's set-up places supplies
    Swarm = 12,          // a quarter more of the small kinds in every wave
    ChainReaction = 13,  // an object blast may go off twice
    LeaperParty = 14,    // every third small enemy is a LEAPER
    LuckyDip = 15,       // every wave starts with a random owned weapon, refilled
    GameOverMan = 16,    // enemies deal double damage
};
constexpr std::uint32_t skullBit(Skull skull) { return 1u << static_cast<std::uint32_t>(skull); }

// Image words the component reads or writes outside the records (record fields live in the
// records' own headers).
struct EnemyComponentLayout {
    static constexpr std::uint32_t kShotPitchOrigin = 609170;      // the point the enemy shot's pitch is measured from
    static constexpr std::uint32_t kShotPitchScratch = 0x351800;  // (dy, 0, distance) of the shot's pitch
    static constexpr std::uint32_t kHeavyShotGraphic = 2321396;   // u32 copied into a type-13 shot
    static constexpr std::uint32_t kFingersGroupA = 639620;       // u32: LEAPER frame groups drawn
    static constexpr std::uint32_t kFingersGroupB = 639628;       //      from the FINGERS bundle
    static constexpr std::uint32_t kWarCeilSequences = 639780;    // animation tables of the ceiling
    static constexpr std::uint32_t kDogCeilSequences = 639868;    // variants of WAR and DOG
    static constexpr std::uint32_t kGripOverlaySlot0 = 0x31E000;  // two 64-byte animation records
    static constexpr std::uint32_t kGripOverlaySlot1 = 0x31E040;
};

// Runs per routine id, read as an ordered map. Counting is the innermost function's first step
// on every call that reaches it, so an id counted before is found through a small table of map
// entries instead of a tree search; the map only grows (nothing outside erases), so the entries
// stay where they are.
class RoutineCallCounts {
public:
    RoutineCallCounts() = default;
    RoutineCallCounts(const RoutineCallCounts&) = delete;
    RoutineCallCounts& operator=(const RoutineCallCounts&) = delete;

    void count(std::uint32_t routine) {
        Recent& recent = recent_[(routine >> 2) & (kRecent - 1)];
        if (recent.count == nullptr || recent.routine != routine) recent = {routine, &counts_[routine]};
        ++*recent.count;
    }
    const std::map<std::uint32_t, std::uint32_t>& map() const { return counts_; }
    std::uint32_t at(std::uint32_t routine) const { return counts_.at(routine); }
    std::size_t size() const { return counts_.size(); }
    auto begin() const { return counts_.begin(); }
    auto end() const { return counts_.end(); }

private:
    static constexpr std::size_t kRecent = 64;  // routine ids are console code addresses, 4 apart
    struct Recent {
        std::uint32_t routine = 0;
        std::uint32_t* count = nullptr;
    };
    std::map<std::uint32_t, std::uint32_t> counts_;
    std::array<Recent, kRecent> recent_{};
};

class KelvarinEnemies {
public:
    // Copies the image view and the data root, the sine table from the image, and composes both
    // chains over `layers` (the game's layers unless a test hands in others). A read outside the
    // image throws std::out_of_range.
    KelvarinEnemies(original::PlayerControlMemory image, const std::filesystem::path& dataRoot,
                    const EnemyChainLayers& layers = {});
    KelvarinEnemies(const KelvarinEnemies&) = delete;
    KelvarinEnemies& operator=(const KelvarinEnemies&) = delete;

    // The innermost function of the chains: counts the routine id and answers it from the
    // component's own table (on `image`, not on the memory the chain passes).
    original::PlayerControlResult runNativeRoutine(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                                   std::uint32_t a2);

    // Roster: a level's set-up and the single enemies the program adds, holds, kills and removes.
    void setupLevelEnemies(std::uint32_t difficulty);
    // The active records in list order, at most 128; throws "Invalid active enemy link" or
    // "Cyclic enemy list".
    std::vector<std::uint32_t> activeEnemyList();
    // The same into `list`, whose storage is reused (a caller that ticks allocates nothing).
    void activeEnemyList(std::vector<std::uint32_t>& list);
    std::uint16_t playerHealth();
    std::uint32_t spawnEnemy(std::uint32_t entry);
    void applySpawnSkulls(std::uint32_t enemy);
    void holdEnemy(std::uint32_t enemy);
    void releaseHeldEnemy();
    void resetEnemy(std::uint32_t enemy);
    original::PlayerControlResult killEnemy(std::uint32_t enemy);
    void despawnEnemy(std::uint32_t enemy);
    void advanceTrigger(std::int32_t amount, std::uint32_t entry);
    void spawnAtObject(std::uint32_t object, std::uint32_t entry);
    void runGuardedRoutine(std::uint32_t object, std::uint32_t argument);
    void runQueuedBlasts();

    // Projectiles and weapon fire (player_fire.cpp, projectile_tick.cpp). Positions are the
    // player's feet; yaw and pitch 12-bit angles; the forward speed is added to shot speeds.
    // One tick: the hazard jets' wall sweep, the console projectile pass with shot attribution
    // and chain blasts, and the combat counters.
    void tickProjectiles();
    // A trigger pull of weapon 0..4; true when a shot went off.
    bool fireWeapon(std::int16_t x, std::int16_t y, std::int16_t z, std::int32_t yaw, std::int32_t pitch,
                    std::uint32_t weapon, std::int16_t forwardSpeed);
    // Throws a carbine grenade (kind 1) or a seismic charge (kind 0); a forced launch (the Rocket
    // Man skull) needs no ammunition and keeps no books.
    bool launchExplosive(std::int16_t x, std::int16_t y, std::int16_t z, std::int32_t yaw, std::int32_t pitch,
                         std::uint8_t kind, std::int16_t forwardSpeed, bool forced);
    // Stores the cell under the record's position at +12; false (nothing stored) outside the grid.
    bool assignProjectileCell(std::uint32_t record);

    // Sprites: the enemy bundles and their decoded frames.
    void loadEnemyBundle(const std::string& name);
    void loadKindBundle(std::uint32_t kind);
    const SpriteImage& matchSpriteFrame(std::uint32_t kind, std::uint32_t group, std::uint32_t program,
                                        std::uint32_t frame);
    // The current frame of an enemy record; a frame that fails is reported and gives the empty sprite.
    const SpriteImage& enemySprite(std::uint32_t enemy);
    // The LEAPER grip overlay of slot 0 or 1 while a LEAPER holds the player.
    const SpriteImage& overlaySprite(std::uint32_t slot);

    // The enemy half of one simulation step: tracers, the task walk with the program's own rules
    // (allies, the held enemy, pounces and leaps, hazards, stuck enemies) and corpse acid.
    void tickEnemies(const PlayerPosition& player, std::uint32_t playerHealth);
    // The grip: a LEAPER latching on the player's face, and the task that runs while it holds on.
    bool latchLeaper(std::uint32_t leaper);
    void runLeaperTask(std::uint32_t task);
    // Steam valves and flame jets: their cycle, their shut-down and their looping sound.
    void tickHazard(std::uint32_t task);
    void emitHazardProjectile(std::uint32_t hazard, std::uint32_t type, std::int32_t speed);
    // At most one acid hit a tick from a corpse the player stands by.
    void applyCorpseAcid(const PlayerPosition& player, std::uint32_t playerHealth);
    void damagePlayer(std::int32_t amount, std::int32_t type, bool bypassArmour);
    // An instant shot from the player along (yaw, pitch) at the nearest enemy in the cone.
    bool fireAimedShot(const PlayerPosition& player, std::int32_t yaw, std::int32_t pitch, double spreadScale);

    // Line tests and the route search on the level grid (world coordinates: position + origin).
    bool isPathClear(std::uint32_t enemy, std::int32_t x0, std::int32_t z0, std::int32_t x1, std::int32_t z1,
                     bool withHeights);
    bool isHeadingClear(std::uint32_t enemy, std::int32_t heading, std::uint32_t distance, bool withHeights);
    // With `fromStartRule` the first step avoids cells other enemies hold (the stuck rule and the
    // HANDLER allies); the console routines search without it.
    bool routeToPlayer(std::uint32_t enemy, bool fromStartRule);

    // Squad allies: the HANDLERs of the Extermination squad, stepped by the program itself.
    // Turns a record into an ally with four times its health as the tracked maximum (at least 4).
    void makeHandler(std::uint32_t enemy);
    // Heals every ally that is not down by two fifths of its maximum, up to the maximum.
    void regenerateHandlers();
    // Puts a downed ally back on its feet with a third of its maximum; false when it is not down.
    bool reviveHandler(std::uint32_t ally);
    // Puts every ally on a free cell around `position` (or on the position itself).
    void relocateHandlers(const PlayerPosition& position);
    // Moves the ally to the first free cell in the square rings `firstRing`..4 around `position`.
    bool findFreeCell(std::uint32_t ally, const PlayerPosition& position, std::uint32_t firstRing);
    // The ally a creature attacks instead of the player (0: the player), kept for 15 ticks.
    std::uint32_t chooseEnemyTarget(std::uint32_t enemy, const PlayerPosition& player, std::uint32_t playerHealth);
    // One tick of one ally: down, firing, chasing, following in formation, standing; its pose.
    void tickHandler(std::uint32_t ally, const PlayerPosition& player);
    // Clears the mark (13 or 14) an object left in the record's cell.
    void clearCellMark(std::uint32_t record);

    // Members in the component's declared order.
    std::uint32_t handlerHitCount = 0;
    std::vector<TracerSegment> tracers;
    std::uint32_t handlerShots = 0;
    std::function<void(std::uint32_t enemy)> targetSelectHook;                // co-op only
    std::function<void(std::uint32_t object)> projectileOwnerHook;            // co-op only
    std::function<void(std::uint32_t object, bool begin)> projectileHitHook;  // co-op only
    std::uint32_t hazardShots = 0;
    std::uint32_t playerHitsByProjectiles = 0;
    std::uint32_t hazardsShut = 0;
    std::function<void(std::uint32_t object, std::uint32_t sound, float volume, float pan, bool active)> emitterHook;
    std::function<void(const std::wstring&)> messageHook;
    std::uint32_t gripLatches = 0;
    std::uint32_t gripsThrown = 0;
    std::function<void(int x, int y, int z)> explosionHook;
    std::function<void(std::uint32_t sound, std::uint32_t object)> soundAtObjectHook;  // object 0: none
    std::function<void(std::uint32_t enemy)> dropItemHook;
    std::function<void(std::uint32_t entity)> cellTriggerHook;
    std::function<void(std::uint32_t action)> actionHook;
    std::uint32_t skullMask = 0;
    std::uint32_t ammoSpent = 0;
    std::uint32_t shotsHit = 0;
    std::uint32_t sentinelCalls = 0;
    std::uint32_t shotsFired = 0;
    std::uint32_t enemyHits = 0;
    std::uint32_t enemyKills = 0;
    std::uint32_t enemiesMoved = 0;
    std::uint32_t enemiesPouncing = 0;
    std::int32_t decodedSpriteFrames = 0;
    std::uint32_t unhandledRoutines = 0;
    std::uint32_t leaperLeaps = 0;
    std::uint32_t acidHits = 0;
    RoutineCallCounts routineCalls;
    std::map<std::uint32_t, std::uint32_t> handlerMaxHealth;  // the set of HANDLER allies
    std::map<std::uint32_t, std::uint32_t> handlerFireCooldown;
    std::map<std::uint32_t, std::uint32_t> handlerFiringPose;
    std::map<std::uint32_t, std::uint32_t> handlerHitFlash;
    std::map<std::uint32_t, std::uint32_t> enemyTarget;  // 0: the player
    std::map<std::uint32_t, std::uint32_t> enemyTargetTimer;
    std::set<std::uint32_t> downedHandlers;
    struct HandlerPosition {
        std::int32_t x = 0, z = 0;
    };
    std::map<std::uint32_t, HandlerPosition> handlerLastPos;
    std::map<std::uint32_t, std::uint32_t> handlerStillTicks;
    std::uint32_t targetedHandler = 0;  // the HANDLER the enemy being stepped attacks
    original::PlayerControlMemory image;
    std::filesystem::path dataRoot;
    original::OriginalHook hooks;       // every run of a console routine goes through this one
    original::OriginalHook arenaHooks;  // the four state machines once arenaRules is on
    original::SineTableCopy sineTable{};
    std::uint32_t tickCount = 0;
    std::uint32_t aimCooldown = 0;
    std::map<std::string, std::vector<std::vector<std::uint8_t>>> bundleSections;  // presence: loaded
    std::map<std::string, std::vector<std::uint32_t>> bundlePalettes;
    std::map<std::uint32_t, std::uint32_t> groupSections;  // group key -> section index
    std::map<std::uint32_t, bool> rawGroups;               // group key -> the section holds raw pixels
    std::map<std::uint32_t, SpriteImage> spriteCache;      // frame key -> decoded frame
    std::map<std::uint32_t, std::uint32_t> emitterCells;
    std::uint32_t heldEnemy = 0;
    // Shot numbers come and go with every round; their nodes are recycled through this pool, so
    // a steady tick of fire allocates nothing.
    std::pmr::unsynchronized_pool_resource shotNodes;
    std::pmr::map<std::uint32_t, std::uint32_t> shotIds{&shotNodes};
    std::pmr::set<std::uint32_t> hitShots{&shotNodes};
    std::uint32_t shotCounter = 0;
    bool blastInProgress = false;
    bool blastIsType13 = false;
    bool chainBlastEligible = false;
    struct QueuedBlast {
        std::uint32_t object = 0;
        std::uint32_t argument = 0;
    };
    std::vector<QueuedBlast> queuedBlasts;
    bool arenaRules = false;  // on from the first spawnEnemy of the level
    std::array<std::uint8_t, 128> stuckTicks{};
    std::uint32_t latchedLeaper = 0;
    std::int32_t gripStruggle = 340;
    std::array<std::uint32_t, 2> overlayFrames{};  // the animation program of each grip overlay slot

    // Set by the Scene at level load while a Dirov'i Ravoder run is active: the Queen then keeps
    // out of the other enemies' crowd test. (The run's state lives above this library.)
    bool queensRevengeRun = false;

    // The route search's buffers, this component's own (two Scenes never share them).
    EnemyRoutes routes{image, sineTable};

    // Lists a tick rebuilds, one per place that fills them (a pass may run inside another);
    // their storage is kept so that a steady tick allocates nothing.
    struct TickScratch {
        std::vector<std::uint32_t> tasks;               // tickEnemies
        std::vector<std::uint32_t> acidEnemies;         // applyCorpseAcid
        std::vector<std::uint32_t> aimEnemies;          // fireAimedShot
        std::vector<std::uint32_t> handlerEnemies;      // tickHandler (one ally at a time)
        std::vector<std::uint32_t> autogunEnemies;      // the autogun's targets
        std::vector<std::uint32_t> autogunTargets;
        std::vector<std::uint32_t> fireBefore;          // fireWeapon: records before the shot, sorted
        std::vector<std::uint32_t> fireAfter;
        std::vector<std::uint32_t> fireFresh;
        std::vector<std::uint32_t> projectileEnemies;   // tickProjectiles
        std::vector<std::int16_t> projectileHealth;
        std::vector<std::int16_t> projectileSnapshots;
        bool snapshotTaken = false;       // projectileSnapshots holds the health as of
        std::uint64_t snapshotWrites = 0; // this count of enemy record writes
        std::vector<std::uint32_t> projectiles;
        std::vector<std::uint32_t> liveShotNumbers;
    };
    TickScratch scratch;
    // The projectile pass's index of the enemies by place, kept so a tick allocates nothing.
    original::EnemyHitIndex hitIndex;

private:
    // The filter between the projectile layer and the player damage layer: the acid and
    // Game Over skulls, and damage meant for the player that goes to a HANDLER ally instead.
    original::PlayerControlResult filterPlayerDamage(const original::OriginalHook& next, original::PlayerControlMemory& mem,
                                                     std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                                     std::uint32_t a2);
    // The filter is a table layer over the damage routines it changes (any other id passes it
    // unchanged), so it joins the table layers around it in one lookup; its rows carry `this`.
    template <std::uint32_t Routine>
    static original::PlayerControlResult filteredDamage(const original::HookCall& call) {
        original::PlayerControlMemory view = call.mem;
        return static_cast<KelvarinEnemies*>(call.context)
            ->filterPlayerDamage(call.chain, view, Routine, call.a0, call.a1, call.a2);
    }
    original::PlayerControlResult damageTargetedHandler(std::uint32_t amount);
    std::uint32_t handlerMaximum(std::uint32_t ally) const;
    bool isActiveHandler(std::uint32_t record) const {
        return handlerMaxHealth.count(record) != 0 && downedHandlers.count(record) == 0;
    }
    // The Queen kept on her throne until her wave.
    void stepHeldEnemy(std::uint32_t enemy, std::uint32_t playerHealth);
    // A LEAPER's spring at the player (the pounce and the leap share it).
    void springLeaper(std::uint32_t task, std::uint32_t leaper);
    void startHandlerHitFlash(std::uint32_t ally);
    // tickHandler's walk toward a goal; true when a route was found.
    bool walkHandlerToward(std::uint32_t ally, std::int32_t goalX, std::int32_t goalZ);
    void playSoundAtObject(std::uint32_t sound, std::uint32_t object);
    bool hasSkull(Skull skull) const { return (skullMask & skullBit(skull)) != 0; }
    // Runs a console routine through `hooks`.
    original::PlayerControlResult run(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0,
                                      std::uint32_t a2 = 0);
    void detonate(std::uint32_t object, std::uint32_t argument);
    void reportExplosionAt(std::uint32_t object);
};

}  // namespace morvath
