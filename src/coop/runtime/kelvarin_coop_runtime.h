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
// The session as the players see it (coop_session_flow.cpp): hosting and joining from the menu,
// the lobby with its invitation on the clipboard, Ready and Start, the campaign from mission
// "111" on or a Survival arena, the step from mission to mission, the results, the way back to
// the lobby, leaving, and stopping with a reason that is logged. The main loop drives a session
// through two calls (coop_message_pump.cpp): the message pump every pass, which verifies the peer
// and takes its messages, and the frame step, which runs the session's own 1/30 s steps; on the
// host each step is a host tick (coop_host_tick.cpp) that simulates both players on the one world.
//
// The program has one runtime around its one Scene; tests build their own. Main thread only.
// The players' swaps, the hooks and the steps do not catch: image reads outside the image, broken
// lists and failed file reads throw to the pump, the frame step or the lobby action, and each of
// those stops the session with the error's text. Stopping and leaving never throw.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coop/network/coop_session.h"
#include "platform/diagnostics/privacy_filter.h"
#include "platform/window/clipboard.h"
#include "coop/runtime/coop_event.h"
#include "coop/runtime/coop_player_state.h"
#include "coop/runtime/player_input.h"
#include "scene/scene.h"

namespace morvath::coop {

// What the runtime uses of the system. The session's clock also times the guest's inputs.
struct CoopRuntimePlatform {
    CoopTransportSetup transport;        // for its CoopSession
    std::filesystem::path programFile;   // the game program's own file, hashed into the fingerprint
    plat::Clipboard* clipboard = nullptr;  // the invitation's way between players; none: always busy
    plat::PrivacyFilter privacy{};         // what errors.log hides of the user's profile and name
    // An "ERROR: " line in the session log; empty: the run's own session log.
    std::function<void(std::string_view)> logSessionError{};
    // A plain line in the session log; empty: the run's own session log.
    std::function<void(std::string_view)> logSessionLine{};
};

// The two players' loot blocks as beginLevel takes them: the host's 50 bytes, then the guest's.
using CoopLevelLoot = std::array<std::uint8_t, 2 * original::CarriedLootLayout::kSize>;

// Session states (the session flow moves between them; 5 is never used).
inline constexpr std::uint32_t kCoopStateLobby = 0;      // no level runs (also before any session)
inline constexpr std::uint32_t kCoopStateBrief = 1;      // a mission's brief waits for the host
inline constexpr std::uint32_t kCoopStatePlaying = 2;
inline constexpr std::uint32_t kCoopStateLevelEnd = 3;   // the level-exit fade runs
inline constexpr std::uint32_t kCoopStateResults = 4;    // a campaign mission's results
inline constexpr std::uint32_t kCoopStateFinal = 6;      // "coop-results": campaign over or Survival won

// The hello's protocol version, and the invitation's length in characters.
inline constexpr std::uint32_t kCoopProtocolVersion = 2;
inline constexpr std::size_t kCoopInvitationLength = 88;
// The host's bucket of guest inputs: a burst of 64, refilled at 90 a second.
inline constexpr double kInputBurst = 64.0;
inline constexpr double kInputRefillPerMs = 0.09;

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

    // --- the session flow (coop_session_flow.cpp) ---
    // Menu commands 22..29 (host, join, start, ready, leave, copy and paste the invitation,
    // continue): true for them, false at once for any other command. A failure stops the session.
    bool lobbyAction(std::uint32_t command);
    // The host's confirmation key in a loaded co-op mission: the first press reveals the brief,
    // the second starts play.
    void confirmStart();
    // Ends the session with a reason: appended to errors.log, logged as a session error and shown
    // in the main menu. Never throws; whatever fails on the way is logged and the stop goes on.
    void stopSession(std::string reason) noexcept;
    // This player leaves the session: the peer is told (it sees a teammate who left, not a lost
    // connection), the transport ends, the co-op hooks go, the level is loaded again for solo
    // play and the main menu opens. Never throws; a step that fails is logged and the rest still
    // runs.
    void leaveSession() noexcept;
    // Starts campaign mission `code` for both players; a retry starts each from its loot at the
    // mission's start, `skipLoot` from the campaign's starting equipment.
    void startCoopLevel(const std::string& code, bool skipLoot, bool retry);
    // Starts the Survival or Dirov'i Ravoder arena chosen in the menu.
    void startSurvival();
    // Ends the run and shows the lobby; the session and the peer's verification go on.
    void returnToLobby();
    // After a mission's results: the next mission, a retry, or the final results.
    void advanceCampaign();

    // --- message pump and frame step (coop_message_pump.cpp) ---
    // Every main-loop pass: moves the transport, verifies the peer by its hello and handles its
    // messages. Returns at once without a session.
    void pumpMessages();
    // Every pass while the session is active, in place of the loop's own steps: `dt` seconds
    // passed (the loop caps it at 0.1), whether the game takes the player's controls, the move
    // and strafe axes (-1..1), the run key and a throw press of this pass.
    void frameStep(double dt, bool inputActive, double move, double strafe, bool run, bool throwPressed);

    // --- host tick and player step (coop_host_tick.cpp) ---
    // One host step of 1/30 s: both players, the shared world once, the enemies once, then
    // deaths, respawns, the Survival rules and the level's end.
    void hostTick(const PlayerInput& hostInput);
    // One step of one player with its own input; `advanceWorld` also advances the shared world.
    void playerStep(std::uint32_t player, const PlayerInput& input, bool advanceWorld);
    // Puts a down player back on its feet beside the other one.
    void respawnBesideTeammate(std::uint32_t player);

    // --- the host snapshot (host_snapshot.cpp) ---
    // Sends the host's state to the guest.
    void sendSnapshot();
    // Applies a snapshot from the host on the guest.
    void applyHostSnapshot(std::span<const std::uint8_t> payload);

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

    // The replay recorder's step and the end of its recording, which the program plugs in. Empty:
    // no step is recorded, and the end finishes the Scene's replay file and drops its cues.
    std::function<void()> recordReplayStep;
    std::function<void()> finishReplayRecording;
    // Called on the guest when a host snapshot has closed its menu for play (the run's start, the
    // next mission): the program captures the mouse as after a menu command. Empty: nothing.
    std::function<void()> enteredPlay;

private:
    // Session flow helpers.
    void hostOrJoin(std::uint32_t command);
    void startRun();
    void copyInvitation();
    void pasteInvitation();
    void appendErrorsLog(const std::string& line) noexcept;
    void forgetCopiedInvitation() noexcept;
    void logError(std::string_view text) noexcept;
    void logLine(std::string_view text) noexcept;
    // The end of a session as leaveSession does it; the peer is told only when `tellPeer`.
    void closeSession(bool tellPeer) noexcept;
    // The peer's player left on purpose: a plain line in the session log, the session closed as
    // a leave and the reason on the main menu.
    void peerLeft() noexcept;
    void finishReplay();
    std::uint64_t now() const;
    // Pump helpers.
    void handleMessage(std::uint32_t kind, std::span<const std::uint8_t> payload);
    void handleHello(std::span<const std::uint8_t> payload);
    void handleGuestInput(std::span<const std::uint8_t> payload);
    void handleReady(std::span<const std::uint8_t> payload);
    // Host tick helpers.
    void removeLostProjectileOwners();
    bool threatNear(const CoopPlayerLocation& where);

    const plat::MillisecondClock* clock_;
    plat::Clipboard* clipboard_;
    plat::PrivacyFilter privacy_;
    std::function<void(std::string_view)> logSessionError_;
    std::function<void(std::string_view)> logSessionLine_;
    // The invitation this side put on the clipboard, cleared from it when the session ends.
    std::u16string copiedInvitation_;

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
    std::vector<std::uint8_t> pickupKindsBefore_;  // a player step's pickups' item types, by pickupsBefore_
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
// The scoring events by name.
inline constexpr std::uint32_t kScorePickupTaken = 3;
inline constexpr std::uint32_t kScoreObjectivesMet = 4;
inline constexpr std::uint32_t kScorePlayerDown = 5;

// The header of the score text while a won Survival run's results are shown.
inline constexpr const wchar_t* kCoopSurvivalVictory = L"Survival victory\n";

// "TEAM SCORE: <score>\nHost kills: <k>   Guest kills: <k>\nHost deaths: <d>   Guest deaths: <d>".
std::wstring coopScoreText(const CoopScore& score);

// The installed level file of campaign mission `code`: the first of the Scene's installed levels
// whose stem is "L<code>LEV"; throws "Co-op mission is not installed".
std::filesystem::path resolveCoopMission(const Scene& scene, const std::string& code);

// The image addresses on the active projectile list, in list order; throws "Too many co-op
// projectiles" past 256, which also stops a list that loops.
std::vector<std::uint32_t> listCoopProjectiles(original::PlayerControlMemory image);

}  // namespace morvath::coop
