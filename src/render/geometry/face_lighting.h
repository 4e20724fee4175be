#pragma once
// The flat depth-and-light colour of a face on the GPU path: the face's light record in the
// image's table (or the level's animated lights when they are on), dimmed with depth, brightened
// by the player's lamp, overridden by night vision. Light values use 128 as "unchanged".

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>

#include "original/image/player_control_memory.h"
#include "world/level/level_map.h"
#include "world/lighting/level_lights.h"

namespace morvath {

// Faces whose light record lies outside the mapped image. Such a face is drawn as if its record
// held zero colour bytes, and the first time each light index turns up it is reported (by default
// to the session log's error lines), so one bad face neither blanks the frame nor floods the log.
class FaceLightFaults {
public:
    std::function<void(std::string_view)> report;  // default: the session log's error line

    FaceLightFaults();
    // Safe from several threads at once (the frame composer lights faces on all its threads).
    void noteOutside(std::int32_t lightIndex);
    // Forgets what was reported (a new level).
    void clear() {
        std::lock_guard lock(mutex_);
        reported_.clear();
    }

private:
    std::mutex mutex_;
    std::set<std::int32_t> reported_;
};

// The inputs of one face's lighting, borrowed for the duration of the call.
struct FaceLighting {
    original::PlayerControlMemory image;
    const DisplayFace* face = nullptr;
    const LevelLights* levelLights = nullptr;  // the level's animated lights; null: none
    bool lampOn = false;       // the player's lamp (or photo mode's fill light) lights the view
    bool nightVision = false;
    FaceLightFaults* faults = nullptr;  // null: a bad light record is drawn dark without a report
};

// c = 2400 / (1200 + depth), between 0.15 and 1.0.
double depthFactor(double depth);
// The lamp's gain on every channel: 120 × (1 - depth / 3584) truncated while the lamp is on and
// the depth is below 3584, else 0; at most 255, which already fills every channel.
int lampBoost(bool lampOn, double depth);

// One channel (0 red, 1 green, 2 blue) of the face's colour for depth factor c and lamp boost.
// Throws std::out_of_range when the image holds no light-table address.
std::uint8_t lightingBankChannel(const FaceLighting& lighting, double c, int lamp, int channel);

// The face's colour at a depth, packed red in bits 0-7, green 8-15, blue 16-23.
std::uint32_t depthLightFactor(const FaceLighting& lighting, double depth);

}  // namespace morvath
