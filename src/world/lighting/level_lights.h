#pragma once
// The light records of the current level: which record lights each face, the per-tick
// animation of flickering, pulsing and toggling lights, and the colours the renderer asks for.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "world/lighting/light_record.h"

namespace morvath {

class LevelLights {
public:
    static constexpr std::int32_t kNoLight = 255;
    static constexpr LightColour kNeutral{128, 128, 128};

    std::uint8_t active = 0;        // every face but at most one found its light
    std::uint32_t matchedFaces = 0;
    std::uint32_t totalFaces = 0;
    std::vector<LightRecord> lights;
    std::vector<LightRecord> initialLights;  // the records as loaded
    std::vector<std::int32_t> faceLights;    // per face of the level, its light record, 255 = none

    // Lights the level at `levelPath` with the records of the disc's copy of it (variant -1), or
    // of lighting variant L113/L114/L115 for variant 0/1/2. A source with another vertex layout
    // leaves the level unlit. Throws "Truncated lighting MAP", "PS1 light records exceed MAP0",
    // or std::out_of_range when a file has no MAP0.
    void load(const std::filesystem::path& levelPath, const std::filesystem::path& root, int variant);

    // The same from the two MAP0 chunks: the target level's and the lighting source's.
    void loadFromMaps(std::span<const std::uint8_t> target, std::span<const std::uint8_t> source);

    // One tick of animation; `random` is the tick's random word.
    void tick(std::uint32_t random);

    // Level command 0: raises a light's state, wrapping at 256 before it is capped at the limit.
    void stepState(std::uint8_t amount, std::uint32_t light);

    LightColour vertexColour(std::uint32_t face, std::uint32_t corner) const;
    // The face's colour as one value: the mean of its four corner colours, each channel's sum
    // divided by four and truncated (a gradient light averages its four colours).
    LightColour faceColour(std::uint32_t face) const;

private:
    void clear();
};

}  // namespace morvath
