#pragma once
// What belongs to one co-op player on the host's one world, kept outside the Scene while the
// other player is simulated, and the image ranges that exist once per player.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "enemies/weapons/kelvarin_weapons.h"
#include "original/image/player_control_memory.h"
#include "original/player/carried_loot.h"
#include "original/player/player_movement.h"
#include "world/pickups/kelvarin_pickups.h"

namespace morvath::coop {

// The Scene's player movement state and the fields stored after it.
struct CoopMovement {
    original::WorldPlayerState state;
    original::PlayerSpeed speed;
    std::uint8_t byte = 0;
    std::uint32_t word = 0;
    std::uint16_t half = 0;
};

// The Scene's position at the start of the last step, for drawing between steps.
struct CoopPreviousPosition {
    std::int32_t x = 0, y = 0, z = 0;
};

struct CoopViewBob {
    double phase = 0.0;
    double previousPhase = 0.0;
    double amplitude = 0.0;
    double previousAmplitude = 0.0;
};

struct CoopView {
    std::int32_t yaw = 0;
    std::int32_t pitch = 0;
};

// The enemy component's hold on the player: the LEAPER on the player's face (0 none), its
// countdown and the two grip overlay slots.
struct CoopOverlay {
    static constexpr std::int32_t kGripCountdown = 340;
    std::uint32_t leaper = 0;
    std::int32_t countdown = kGripCountdown;
    std::uint32_t slot0 = 0;
    std::uint32_t slot1 = 0;
};

struct CoopPlayerState {
    CoopMovement movement;
    CoopPreviousPosition previousPosition;
    CoopViewBob viewBob;
    KelvarinWeapons weapons;
    KelvarinPickups pickups;
    std::vector<std::uint8_t> rangeBytes;  // the saved ranges' bytes, concatenated in table order
    CoopOverlay overlay;
    std::wstring messageText;
    std::uint32_t messageFrames = 0;
    std::uint32_t muzzleFlash = 0;
    std::uint32_t footstepTimer = 0;
    CoopView view;
    original::CarriedLootBlock levelStartLoot{};  // a campaign retry restarts from these
    std::uint32_t levelStartWeapon = 0;
    std::map<std::uint32_t, std::uint32_t> pickupTags;  // this player's pickup record -> its tag
};

// A run of image bytes that exists once per player.
struct SavedRange {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool operator==(const SavedRange&) const = default;
};

// The per-player ranges of the level in the image now, in table order: the fixed ones, then the
// level's pickup placement table (its address and entry count are read from the image).
std::vector<SavedRange> levelSavedRanges(original::PlayerControlMemory image);

}  // namespace morvath::coop
