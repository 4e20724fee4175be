#pragma once
// The co-op runtime: two players on the host's one world. The host runs one Scene, one image and
// one enemy population; what belongs to a single player (movement, view, weapons, carried loot,
// the pickups that player can still take, the message line, a few image ranges) exists twice.
// The player being simulated lives in the Scene; the other one waits in a CoopPlayerState, and
// activatePlayer swaps them whenever code must act as the other player. Pickups are personal:
// each player has its own copy of the level's pickups, and pickups made during play are made in
// both copies with one tag.
//
// The runtime also fills the world's hook slots for a co-op level (coop_hooks.cpp): sounds are
// queued for the guest, enemy attacks and explosives act on the right player, pickups appear in
// both worlds, and the level ends only when both players reach the exit together. And it proves
// that both installations run the same game data (coop_fingerprint.cpp).
//
// The program has one runtime around its one Scene; tests build their own. Main thread only.
// Nothing here catches: image reads outside the image, broken lists and failed file reads throw
// to the caller, which stops the session.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "coop/network/coop_session.h"
#include "coop/runtime/coop_event.h"
#include "coop/runtime/coop_player_state.h"
#include "coop/runtime/player_input.h"
#include "scene/scene.h"

namespace morvath::coop {

// What the runtime uses of the system.
struct CoopRuntimePlatform {
    CoopTransportSetup transport;        // for its CoopSession
    std::filesystem::path programFile;   // the game program's own file, hashed into the fingerprint
};

// The two players' loot blocks as beginLevel takes them: the host's 50 bytes, then the guest's.
using CoopLevelLoot = std::array<std::uint8_t, 2 * original::CarriedLootLayout::kSize>;

// Session states (the session flow moves between them).
inline constexpr std::uint32_t kCoopStatePlaying = 2;
inline constexpr std::uint32_t kCoopStateLevelEnd = 3;

// A player's ground distance to the other at which the exit still lets both leave.
inline constexpr double kExtractionReach = 2048.0;

class KelvarinCoopRuntime {
public:
    // Both players at their defaults, nothing attached, and a session at "Offline". A session
    // that cannot be made throws, and nothing is left behind.
    KelvarinCoopRuntime(Scene& scene, CoopRuntimePlatform platform);
    // Stops the session (and its transport program) first.
    ~KelvarinCoopRuntime();
    KelvarinCoopRuntime(const KelvarinCoopRuntime&) = delete;
    KelvarinCoopRuntime& operator=(const KelvarinCoopRuntime&) = delete;

    // --- players on one world (kelvarin_coop_runtime.cpp) ---
    // Makes player 0 or 1 the one the Scene shows: stashes the active one, exchanges the weapon
    // and pickup components, writes the arriving player's ranges into the image and its movement,
    // view and message into the Scene. Nothing happens when it is already active.
    void activatePlayer(std::uint32_t index);
    // Copies the active player's live state out of the Scene and the image into its
    // CoopPlayerState and its CoopPlayerLocation.
    void stashPlayer();
    // Attaches the runtime to a level or arena just loaded for a co-op run: both players start
    // on the host's start with the same image state, each with its own loot and weapon (unless
    // `skipLoot`), and the co-op hooks go in. Ends with player 0 active.
    void beginLevel(bool skipLoot, const CoopLevelLoot& loot, const std::array<std::int32_t, 2>& weapons);
    // Runs `action` once in each player's world, player 0 first, and gives the pickups it made in
    // either world one new tag. The active player is put back afterwards.
    void runForEachPlayer(const std::function<void()>& action);
    // Self-check support: places a pickup of `item` and `amount` through placement entry `entry`
    // in both worlds.
    void testSpawnPersonalTag(std::uint32_t entry, std::uint8_t item, std::uint8_t amount);

    // --- the co-op hooks (coop_hooks.cpp) ---
    // Fills the world's slots for a co-op level; runs with player 0 active.
    void hooks();
    void coopSoundPlayedHook(std::uint32_t sound, bool weaponSound);
    void coopSoundHook(std::uint32_t sound);
    void coopSoundAtObjectHook(std::uint32_t sound, std::uint32_t object);
    void coopExplosionHook(std::int32_t x, std::int32_t y, std::int32_t z);
    void coopClaimObjectHook(std::uint32_t explosive);
    void coopSelectPlayerHook(std::uint32_t enemy);
    void coopDamageScopeHook(std::uint32_t projectile, bool begin);
    void coopActivateOwnerHook(std::uint32_t enemy);
    void coopSpawnPickupHook(std::uint32_t item, std::uint32_t amount1, std::uint32_t amount2, std::uint32_t cell,
                             std::uint32_t limit);
    void coopObjectPickupHook(std::uint32_t object, std::uint32_t entry);
    void coopPickupCommandHook(std::uint32_t amount, std::uint32_t entry);
    void coopDropItemHook(std::uint32_t enemy);
    bool coopExtractionHook(bool forced);
    // The closure a player step puts into the Scene's after-enemy-tick slot: it makes `player`
    // active again after the enemy and projectile passes moved the activation elsewhere.
    std::function<void()> reactivateStepPlayer(std::uint32_t player);
    // Queues a sound for the guest as the active player's; dropped when 64 are queued.
    void queueEvent(std::int32_t sound, bool weaponSound, std::int32_t x, std::int32_t z);
    // The present player nearest to a ground point after a stash (the host on a tie), or the
    // active player when neither is present.
    std::uint32_t nearestPresentPlayer(std::int32_t x, std::int32_t z);

    // --- build fingerprint (coop_fingerprint.cpp) ---
    // The 64-bit content hash of the program file, the disc executable, every installed level
    // file and each Survival arena's level.txt and map, computed once and cached. Throws "Co-op
    // Survival arena is missing" or "Co-op build/data check could not read installed file";
    // nothing is cached then.
    std::uint64_t buildFingerprint();

    // Members in declaration order.
    Scene* scene;
    std::array<CoopPlayerState, 2> players;
    std::vector<SavedRange> savedRanges;
    std::uint32_t activePlayer = 0;
    std::uint32_t runSerial = 0;
    std::uint32_t appliedRunSerial = 0;
    std::uint32_t stepTick = 0;
    std::int32_t acknowledgedInputTick = 0;
    std::uint32_t endTicks = 0;
    std::uint32_t nextPickupTag = 128;
    bool helloSent = false;
    bool peerVerified = false;
    bool guestReady = false;
    bool runActive = false;
    bool objectivesMet = false;
    bool runFinished = false;
    bool fireLatch = false;
    bool ownedShotScope = false;
    std::uint8_t savedCheatByte = 0;
    std::int32_t shotOwner = -1;
    double stepAccumulator = 0.0;
    double sinceSnapshotSent = 0.0;
    double interpolationAccumulator = 0.0;
    std::int32_t predictedWeapon = -1;
    std::uint32_t predictionTick = 0;
    std::int32_t acknowledgedWeapon = 0;
    std::uint64_t lastGuestInputTime = 0;
    PlayerInput guestInput;
    double inputTokens = 64.0;
    std::uint64_t lastRefillTime = 0;
    std::map<std::uint32_t, std::int32_t> projectileOwners;   // launched explosive -> its player
    std::map<std::uint32_t, std::int32_t> queenDamageCredit;  // Queen -> player whose shot last hurt her
    struct HealthBefore {
        std::int32_t health = 0;
        std::int32_t kind = 0;
    };
    std::map<std::uint32_t, HealthBefore> enemyHealthBefore;  // enemy -> before a projectile routine
    std::vector<CoopEvent> events;
    std::set<std::int32_t> takenTagIds;
    std::vector<std::uint8_t> hostImageBaseline;
    std::vector<std::uint8_t> hostLightBaseline;
    std::vector<std::uint8_t> guestImageBaseline;
    std::vector<std::uint8_t> guestLightBaseline;
    std::uint64_t fingerprint = 0;  // 0: not yet computed
    std::uint32_t runMode = 0;      // 0 campaign, 1 Survival, 2 Dirov'i Ravoder
    std::uint32_t runArena = 0;     // Survival arena 0..2
    std::filesystem::path programFile;
    CoopSessionOwner session;
    std::uint32_t state = 0;  // session state 0..6

private:
    // What the pickup hooks and the self-check run in each player's world.
    void coopSpawnPickupAction(std::uint32_t item, std::uint32_t amount1, std::uint32_t amount2, std::uint32_t cell,
                               std::uint32_t limit);
    void coopObjectPickupAction(std::uint32_t object, std::uint32_t entry);
    void coopPickupCommandAction(std::uint32_t amount, std::uint32_t entry);
    void coopDropItemAction(std::uint32_t enemy);
    // Writes placement entry `entry` as one `item` of `amount` with a limit of 1 and counts it once.
    void spawnPersonalTagAction(std::uint32_t entry, std::uint8_t item, std::uint8_t amount);

    // Scratch lists, kept so that the swaps and hooks of a host step allocate nothing once warm.
    std::vector<std::uint32_t> pickupsBefore_, pickupsAfter_;
    std::vector<std::uint32_t> addressScratch_;  // enemies or pickups, filled and read in one go
};

// Resets the co-op part of the Scene for a new level: co-op on, both locations at full health on
// the player's start, the score and down counter cleared, the cheat bits off, and in the
// campaign (`givePistol`) the pistol with 15 rounds and 2 clips as the only equipment.
void resetCoopPlayer(Scene& scene, bool givePistol);

// Folds one file's bytes into a content-hash state; throws "Co-op build/data check could not
// read installed file" when it cannot be opened or read.
std::uint64_t hashInstalledFile(std::uint64_t hash, const std::filesystem::path& path);

// Applies scoring event 0..5 for player 0 or 1 (table in coop_score.cpp); throws "Invalid co-op
// scoring player" or "Invalid co-op scoring event".
void addCoopScore(CoopScore& score, std::uint32_t player, std::uint32_t event);

}  // namespace morvath::coop
