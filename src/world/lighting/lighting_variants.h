#pragma once
// The alarm cycle of level 113, which the disc holds in three lighting variants (L113LEV.MAP,
// L114LEV.MAP, L115LEV.MAP: the same geometry with different lights). For the first 1800 ticks
// the lighting moves to the next variant every 90 ticks.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "world/lighting/light_record.h"

namespace morvath {

// The file of lighting variant `variant` (0, 1 or 2: L113LEV.MAP to L115LEV.MAP) in `folder`.
std::filesystem::path lightingVariantFile(const std::filesystem::path& folder, int variant);

class LightingVariants {
public:
    static constexpr std::int32_t kCycleTicks = 1800;
    static constexpr std::int32_t kTicksPerVariant = 90;
    static constexpr int kAlarmStartSound = 99;
    static constexpr int kVariantChangeSound = 101;
    static constexpr int kNoSound = 255;
    static constexpr LightColour kUnlit{64, 64, 64};

    struct Variant {
        std::vector<LightRecord> records;
        std::vector<std::int32_t> faceBanks;  // per face of L113, the record that lights it
    };

    std::uint8_t enabled = 0;
    std::int32_t countdown = 0;
    std::int32_t ticksRun = 0;
    std::int32_t currentVariant = 0;
    std::int32_t variantChanges = 0;
    std::array<Variant, 3> variants;
    std::array<std::uint32_t, 3> matchedFaces{};
    std::uint8_t firstStep = 0;

    // Loads the three variants from the folder of `levelPath` when `enable` is set. Throws
    // "Truncated lighting MAP", "Lighting variants do not share the original vertex layout",
    // "Lighting bank outside MAP", or std::out_of_range when a file has no MAP0.
    void load(const std::filesystem::path& levelPath, bool enable);

    // The enabled load from MAP0 chunks already read: L113's, then the three variants'.
    void loadFromMaps(std::span<const std::uint8_t> base, const std::array<std::span<const std::uint8_t>, 3>& variantMaps);

    // -1 when the cycle is not running; else the sound slot to play: 99 on the first tick, 101
    // when the variant changes, 255 otherwise.
    int tick();

    LightColour faceColour(std::int32_t face, std::int32_t defaultLight) const;

private:
    void reset(bool enable);
    // `variantMap(k)` gives variant k's MAP0, valid until the next call.
    void loadVariants(std::span<const std::uint8_t> base,
                      const std::function<std::span<const std::uint8_t>(int)>& variantMap);
};

}  // namespace morvath
