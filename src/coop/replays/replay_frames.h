#pragma once
// What a replay's frames hold, field by field, and their encoding in CoopPackets. The header
// frame names the mode, arena, difficulty, skulls and level, so that playback can rebuild the
// same level; each step frame is a snapshot of what the screen and the speakers need to show one
// 1/30 s step again, ending in the mapped image as a delta against the step before (which the
// replay file's encoder appends, after the fields here).
//
// Step frame fields, in order: player state (72 bytes), weapon HUD (44), leaper hold (4 u32),
// yaw, pitch, tick counter, muzzle flash, bob phase and amount (f64), alarm, exit fade, exit fade
// step, local player, the two co-op player entries (80 bytes), the co-op score (32), Survival
// wave, enemies left, lives, next wave, start pause, base score (i64), run over, then counted
// lists: door openness (f32), lifts (72 bytes each), object flags, explosions (20), texture
// frames (u32), then the lighting variant, lights (28 each), the message text (u16 units) and its
// countdown, the pickup messages (count; each text, shown length, age), the sound cues (16 each)
// and the image delta.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "audio/kelvarin_audio.h"
#include "coop/codec/coop_packet.h"
#include "enemies/weapons/coop_weapon_hud_state.h"
#include "original/player/player_movement.h"
#include "scene/coop_player.h"
#include "world/level/kelvarin_logic.h"
#include "world/level/level_objects.h"
#include "world/lighting/light_record.h"
#include "world/pickups/kelvarin_pickups.h"

namespace morvath::coop {

inline constexpr std::uint32_t kReplayVersion = 1;

// The mode code of a recording (header field 2; also picks the file name's title).
enum ReplayMode : std::uint32_t {
    kReplayCampaign = 0,
    kReplaySurvival = 1,
    kReplayCoopCampaign = 2,
    kReplayDirovRavoder = 3,
    kReplayCoopSurvival = 4,
    kReplayCoopDirovRavoder = 5,
};
inline constexpr std::uint32_t kLastReplayMode = kReplayCoopDirovRavoder;
inline constexpr std::uint32_t kLastReplayArena = 2;
inline constexpr std::uint32_t kLastReplayDifficulty = 2;

// The mode code of a run: a Survival run (Dirov'i Ravoder or not), alone or in co-op.
std::uint32_t replayModeCode(bool survivalActive, bool dirovRavoder, bool coop);
bool isSurvivalReplay(std::uint32_t mode);
bool isDirovRavoderReplay(std::uint32_t mode);
bool isCoopReplay(std::uint32_t mode);

struct ReplayHeader {
    std::uint32_t version = kReplayVersion;
    std::uint32_t mode = kReplayCampaign;
    std::uint32_t arena = 0;       // the menu's Survival arena, in every mode
    std::uint32_t difficulty = 0;
    std::uint32_t skulls = 0;      // the Survival skull mask, in every mode; never checked
    std::string levelStem;         // "L111LEV": the level file's name without its extension
    std::uint64_t levelHash = 0;   // contentHash64 of the whole level file

    bool operator==(const ReplayHeader&) const = default;
};

CoopPacket encodeReplayHeader(const ReplayHeader& header);
// Throws "Replay version differs" for a version other than 1 (read before anything else),
// "Truncated co-op packet" or "Invalid co-op text" for a field cut short or a stem too long,
// "Unexpected co-op packet data" for bytes after the hash, and "Invalid replay header" for a
// mode above 5, an arena above 2 or a difficulty above 2.
ReplayHeader decodeReplayHeader(std::span<const std::uint8_t> payload);

// A step frame's fields before the image delta.
struct ReplayStep {
    original::WorldPlayerState player;
    CoopWeaponHudState hud;
    std::array<std::uint32_t, 4> leaperHold{};  // leaper record, grip countdown, two overlay programs
    std::uint32_t yaw = 0;  // 0..4095
    std::int32_t pitch = 0;
    std::uint32_t tickCounter = 0;
    std::uint32_t muzzleFlash = 0;
    double bobPhase = 0.0;
    double bobAmount = 0.0;
    std::uint32_t alarm = 0;
    std::uint32_t exitFade = 0;  // 1 while the level-exit fade runs
    std::uint32_t exitFadeStep = 0;
    std::uint32_t localPlayer = 0;
    std::array<CoopPlayerLocation, 2> locations{};
    CoopScore score;
    std::uint32_t wave = 0;
    std::uint32_t enemiesLeft = 0;
    std::uint32_t lives = 0;
    std::uint32_t nextWave = 0;
    std::uint32_t startPause = 0;
    std::int64_t baseScore = 0;
    std::uint32_t runOver = 0;
    std::vector<float> doors;  // openness of each door, in door order
    std::vector<LiftRecord> lifts;
    std::vector<std::uint8_t> objectFlags;
    std::vector<ExplosionRecord> explosions;
    std::vector<std::uint32_t> textureFrames;
    std::uint32_t lightingVariant = 0;
    std::vector<LightRecord> lights;
    std::wstring message;  // UTF-16 units, one character each
    std::uint32_t messageCountdown = 0;
    std::vector<PickupMessage> pickupMessages;
    std::vector<KelvarinAudio::ReplayCue> cues;
};

// The largest lists a step frame may hold.
inline constexpr std::uint32_t kReplayLiftLimit = 512;
inline constexpr std::uint32_t kReplayObjectFlagLimit = 65536;
inline constexpr std::uint32_t kReplayExplosionLimit = 512;
inline constexpr std::uint32_t kReplayTextureFrameLimit = 65536;
inline constexpr std::uint32_t kReplayLightLimit = 256;
inline constexpr std::uint32_t kReplayMessageLimit = 4096;
inline constexpr std::uint32_t kReplayPickupMessageLimit = 4;
inline constexpr std::uint32_t kReplayPickupTextLimit = 128;
inline constexpr std::uint32_t kReplayCueLimit = 256;
inline constexpr std::uint32_t kReplayLightingVariants = 3;

// Appends the fields of `step` (everything but the image delta).
void writeReplayStep(CoopPacket& packet, const ReplayStep& step);

// What the level being played back holds: a step must list exactly as many doors, lifts and
// lights. `lights` gives the count of light records of a lighting variant (0..2).
struct ReplayCatalogue {
    std::size_t doors = 0;
    std::size_t lifts = 0;
    std::function<std::size_t(std::uint32_t variant)> lights;
};

// Reads the fields up to the image delta into `step` (its lists keep their storage), checking
// them in order as they come: "Invalid replay camera" (local player above 1, yaw above 4095,
// pitch outside -1024..1024), "Replay door catalogue differs", "Invalid replay door" (an openness
// that is not finite or lies outside 0..1), "Replay lift catalogue differs", "Invalid replay
// lighting bank" (a variant of 3 or more), "Co-op lighting catalogue differs", "Invalid replay
// pickup messages" (5 or more), and the packet's own errors. The reader is left at the delta.
void readReplayStep(CoopPacketReader& reader, const ReplayCatalogue& catalogue, ReplayStep& step);

}  // namespace morvath::coop
