#pragma once
// Inside the frame composer: what one game frame's steps share, and the texture look-up. Only
// the composer's own sources include this.

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "frame/frame_composer.h"
#include "original/image/player_control_memory.h"
#include "render/geometry/camera_space.h"
#include "world/assets/texture_set.h"

namespace morvath {

struct GameFrame {
    Scene& scene;
    original::PlayerControlMemory image;
    int width = 0;
    int height = 0;
    GpuRenderer* renderer = nullptr;  // null: the software path
    FrameCamera camera;
    CameraTransform transform;
    Projection projection;
    double t = 1.0;            // the part of the step elapsed; 1 without interpolation
    bool interpolate = false;
    bool lampOn = false;
    bool nightVision = false;
    std::uint32_t photoFilter = 0;  // software path: photo mode's filter, 0 none
    FrameStatistics& statistics;
};

// The 256 × 256 page and the rectangle of each texture rectangle of the five texture sets (0 the
// level's, 1..4 the effect sets), looked up once per frame and set.
struct FrameTextures {
    struct Set {
        const TextureSet* textures = nullptr;
        std::vector<std::span<const std::uint32_t>> pages;  // by rectangle index
    };
    std::array<Set, 5> sets;

    // The Scene's sets for a new frame, their pages looked up.
    void begin(const Scene& scene);
    // The rectangle `index` of set `set`, with its page (empty when the set has no image for it);
    // null when the set or the index names nothing. Safe on many threads at once.
    const TextureRect* find(std::int32_t set, std::int32_t index, std::span<const std::uint32_t>& page) const;
};

// Clears a reused draw item's flags, light and page.
void resetItemFlags(DrawItem& item);

// Effect texture sets by number.
inline constexpr std::int32_t kPanelTextureSet = 1;
inline constexpr std::int32_t kPickupTextureSet = 2;
inline constexpr std::int32_t kAlternatePanelTextureSet = 3;
inline constexpr std::int32_t kExplosionTextureSet = 4;

// Milliseconds since `start`.
inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace morvath
