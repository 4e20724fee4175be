#pragma once
// Light records of a level definition (MAP0) and the geometry facts the lighting reads there:
// the record table's position and the order-free key by which faces of two files are matched.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <vector>

#include "original/level/level_definition.h"

namespace morvath {

struct LightColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const LightColour&) const = default;
};

namespace light_type {
inline constexpr std::uint8_t kSteady = 0;
inline constexpr std::uint8_t kFlicker = 1;       // goes off `repeat` times, then stays on
inline constexpr std::uint8_t kRandomPulse = 2;
inline constexpr std::uint8_t kToggle = 3;
inline constexpr std::uint8_t kGradient = 4;      // one colour per face corner
inline constexpr std::uint8_t kFastRandomPulse = 5;
}  // namespace light_type

// 28 bytes as stored: four colours {r, g, b, unused}, then the animation fields.
struct LightRecord {
    static constexpr std::uint32_t kSize = original::LevelDefinitionLayout::kLightSize;

    std::array<LightColour, 4> colours{};
    std::uint16_t timer = 0;   // ticks
    std::int16_t repeat = 0;   // flicker repeats (type 1)
    std::uint16_t onTime = 0;
    std::uint16_t offTime = 0;
    std::uint8_t type = 0;
    std::uint8_t on = 0;       // the light's current phase
    std::uint8_t state = 0;
    std::uint8_t limit = 0;    // the light animates only while state equals limit

    static LightRecord read(const std::uint8_t* bytes);
    // The 28 stored bytes, each colour's unused byte 0 (co-op snapshots and replays carry them).
    void write(std::uint8_t* bytes) const;

    bool operator==(const LightRecord&) const = default;
};

using FaceKey = std::array<std::int32_t, 4>;

// The MAP0 chunk of a level file; std::out_of_range when it has none.
std::vector<std::uint8_t> readMap0(const std::filesystem::path& levelFile);

// The header's vertex and face counts; the caller makes sure their bytes are inside the chunk.
std::uint16_t mapVertexCount(std::span<const std::uint8_t> map0);
std::uint16_t mapFaceCount(std::span<const std::uint8_t> map0);

// The four vertex references of the face record at `offset`, sorted ascending, so faces match
// whatever the order of their corners. Throws "Truncated lighting MAP" past the data.
FaceKey readFaceKey(std::span<const std::uint8_t> data, std::uint64_t offset);
// The light record index (bits 0-6 of the light byte) of the face record at `offset`. Throws
// "Truncated lighting MAP" past the data.
std::uint8_t readFaceLight(std::span<const std::uint8_t> data, std::uint64_t offset);

// Offset of face record `face`, and just past the face records. The caller makes sure the
// header is inside the chunk.
std::uint64_t faceOffset(std::span<const std::uint8_t> map0, std::uint32_t face);
std::uint64_t facesEnd(std::span<const std::uint8_t> map0);

// The light index of each key among the first `faces` face records; the first face with a key
// names its light. Throws "Truncated lighting MAP" past the data.
std::map<FaceKey, std::int32_t> lightsByFaceKey(std::span<const std::uint8_t> map0, std::uint32_t faces);

// The light records, after the vertices, faces, cells and tables 1 to 9; throws `overflowError`
// when they run past the chunk. The caller makes sure the 36-byte header is inside the chunk.
std::vector<LightRecord> readLightRecords(std::span<const std::uint8_t> map0, const char* overflowError);

}  // namespace morvath
