#pragma once
// The host snapshot: what the co-op host sends the guest up to 15 times a second (peer message
// kind 3), and what the guest demands of it. The guest never simulates; everything it draws and
// hears comes from these snapshots.
//
// A snapshot is a header (always) and a level part (only while a run is active), fields back to
// back as CoopPacket writes them:
//
//   header      run serial, session state (0..6), run active (0/1), guest ready (0/1),
//               difficulty (0..2), acknowledged input tick (i32), team score (CoopScore, the
//               score below 1,000,000,000), both players' CoopPlayerLocation (yaw 0..4095,
//               health and armour 0..65535, weapon 0..4), co-op mode (0..2), arena (0..2),
//               Survival wave (0..10), enemies left (0..128), lives (0..5), start countdown
//               (0..100), next-wave countdown (0..3000), base score (i64), level code (text),
//               host screen ("", "results", "coop-scores" or "coop-results"), host row (0..20),
//               results revealed (0/1), three results (0..100 each), objectives met (0/1), run
//               finished (0/1), start ready (0/1), then up to 64 CoopEvents
//   level part  the guest's WorldPlayerState (72 bytes, padding as 0), weapon HUD (44), the
//               enemies' overlay block (4 u32), tick counter, alarm countdown (0..18000), exit
//               fade step (0..25), muzzle flash (0..10), message text (wide) and frames
//               (0..3000), view yaw (0..4095) and pitch (-910..910), up to 4 pickup messages
//               (wide text, hold, age), the doors (count, then openness and previous openness
//               (f32, 0..1), entry byte 4, hold counter, opening flag (0/1) each), the lifts
//               (LiftRecords, at most 512), the objects' destroyed flags (at most 65536), the
//               explosions (at most 512), the texture animation frames (at most 65536), the
//               lighting bank (0..2), two reserved words, then two state deltas: the level's
//               light records and the whole mapped image
//
// The level part is written with the guest made the active player on the host, so every
// per-player value in it, the image included, is the guest's.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "coop/codec/coop_packet.h"
#include "coop/runtime/coop_event.h"
#include "enemies/weapons/coop_weapon_hud_state.h"
#include "original/image/player_control_memory.h"
#include "original/player/player_movement.h"
#include "scene/coop_player.h"
#include "world/level/kelvarin_logic.h"
#include "world/level/level_objects.h"
#include "world/pickups/kelvarin_pickups.h"

namespace morvath::coop {

class KelvarinCoopRuntime;

// The bounds a guest demands, by field.
namespace snapshot_bound {
inline constexpr std::uint32_t kSessionState = 6;
inline constexpr std::uint32_t kDifficulty = 2;
inline constexpr std::uint64_t kScoreLimit = 1000000000;  // the score stays below it
inline constexpr std::uint32_t kYaw = 4095;
inline constexpr std::uint32_t kHealth = 65535;
inline constexpr std::uint32_t kArmour = 65535;
inline constexpr std::uint32_t kWeapon = 4;
inline constexpr std::uint32_t kMode = 2;
inline constexpr std::uint32_t kArena = 2;
inline constexpr std::uint32_t kWave = 10;
inline constexpr std::uint32_t kEnemiesLeft = 128;
inline constexpr std::uint32_t kLives = 5;
inline constexpr std::uint32_t kStartCountdown = 100;
inline constexpr std::uint32_t kNextWaveCountdown = 3000;
inline constexpr std::uint32_t kRow = 20;
inline constexpr std::uint32_t kResult = 100;
inline constexpr std::uint32_t kAlarm = 18000;
inline constexpr std::uint32_t kExitFadeStep = 25;
inline constexpr std::uint32_t kMuzzleFlash = 10;
inline constexpr std::uint32_t kMessageFrames = 3000;
inline constexpr std::int32_t kPitch = 910;
inline constexpr std::uint32_t kPickupMessages = 4;
inline constexpr std::uint32_t kLifts = 512;
inline constexpr std::uint32_t kObjectFlags = 65536;
inline constexpr std::uint32_t kExplosions = 512;
inline constexpr std::uint32_t kTextureFrames = 65536;
inline constexpr std::uint32_t kLightingBank = 2;
inline constexpr std::int64_t kSoundReach = 65536;  // |x| and |z| of a positioned sound
inline constexpr std::uint32_t kSoundSlot = 255;
}  // namespace snapshot_bound

// The host screens a guest follows while results are shown; an empty one means "coop-results".
inline constexpr std::array<const char*, 4> kHostScreens = {"", "results", "coop-scores", "coop-results"};

struct SnapshotHeader {
    std::uint32_t runSerial = 0;
    std::uint32_t state = 0;
    std::uint32_t runActive = 0;
    std::uint32_t guestReady = 0;
    std::uint32_t difficulty = 0;
    std::int32_t acknowledgedInputTick = 0;
    CoopScore score;
    std::array<CoopPlayerLocation, 2> players{};
    std::uint32_t mode = 0;
    std::uint32_t arena = 0;
    std::uint32_t wave = 0;
    std::uint32_t enemiesLeft = 0;
    std::uint32_t lives = 0;
    std::uint32_t startCountdown = 0;
    std::uint32_t nextWaveCountdown = 0;
    std::int64_t baseScore = 0;
    std::string levelCode;
    std::string hostScreen;
    std::uint32_t row = 0;
    std::uint32_t resultsRevealed = 0;
    std::array<std::uint32_t, 3> results{};
    std::uint32_t objectivesMet = 0;
    std::uint32_t runFinished = 0;
    std::uint32_t startReady = 0;
};

struct SnapshotDoor {
    float openness = 0.0f;
    float previousOpenness = 0.0f;
    std::uint32_t entryByte4 = 0;  // byte 4 of the door's entry
    std::uint32_t holdCounter = 0;
    std::uint32_t opening = 0;
};

struct SnapshotLevel {
    original::WorldPlayerState player;
    CoopWeaponHudState hud;
    std::array<std::uint32_t, 4> overlay{};  // leaper, grip countdown, two overlay slots
    std::uint32_t tickCounter = 0;
    std::uint32_t alarm = 0;
    std::uint32_t exitFadeStep = 0;
    std::uint32_t muzzleFlash = 0;
    std::wstring message;
    std::uint32_t messageFrames = 0;
    std::uint32_t yaw = 0;
    std::int32_t pitch = 0;
    std::vector<PickupMessage> pickupMessages;
    std::vector<SnapshotDoor> doors;
    std::vector<LiftRecord> lifts;
    std::vector<std::uint8_t> objectFlags;
    std::vector<ExplosionRecord> explosions;
    std::vector<std::uint32_t> textureFrames;
    std::uint32_t lightingBank = 0;
    std::array<std::uint32_t, 2> reserved{};
    // The two deltas as they lie in the packet: valid while the packet is.
    std::span<const std::uint8_t> lightDelta;
    std::span<const std::uint8_t> imageDelta;
};

struct HostSnapshot {
    SnapshotHeader header;
    std::vector<CoopEvent> events;
    std::optional<SnapshotLevel> level;  // present exactly when the header's run is active
};

// Appends every field of `snapshot` up to, not including, the two deltas.
void writeSnapshotFields(CoopPacket& packet, const HostSnapshot& snapshot);
// The whole snapshot, the level part's deltas copied from their spans.
CoopPacket encodeHostSnapshot(const HostSnapshot& snapshot);

// Reads a snapshot and checks everything that needs nothing of the guest's world, in the order
// the fields come: "Invalid co-op session state", "Invalid co-op collection", "Invalid co-op
// Survival state", "Invalid co-op assessment", "Invalid host menu", "Invalid co-op player
// summary", "Invalid co-op pickup queue", "Invalid co-op view state", "Invalid co-op door
// animation", "Invalid co-op lighting bank", the deltas' own errors, then "Invalid co-op sound
// event" and "Unexpected co-op packet data"; a short packet is "Truncated co-op packet".
HostSnapshot readHostSnapshot(std::span<const std::uint8_t> payload);

// True when the guest plays `event` without looking at its position: the Survival start and
// Dirov'i Ravoder hisses in a Survival run, the tracker's two sounds.
bool isUnpositionedEvent(const CoopEvent& event, std::uint32_t runMode);

// The host's snapshot of its runtime's session now, with the guest's player made active for the
// level part; empties the event queue and moves the host's baselines on.
CoopPacket buildHostSnapshot(KelvarinCoopRuntime& runtime);

// Walks a list of fixed-size records in the image from the u32 at `head`, each next address the
// u32 at its record + `nextOffset`, until 0: every address must be `base` plus a whole number of
// `stride`s, index 0..127, and come once; else "Invalid co-op object chain".
void checkCoopObjectChain(original::PlayerControlMemory image, std::uint32_t head, std::uint32_t base,
                          std::uint32_t stride, std::uint32_t nextOffset);
// The active projectile list: every record one of the 128 of the pool, once ("Invalid co-op
// projectile chain"), holding the addresses of its own position and velocity slots ("Invalid
// co-op projectile vector").
void checkCoopProjectileChain(original::PlayerControlMemory image);

}  // namespace morvath::coop
