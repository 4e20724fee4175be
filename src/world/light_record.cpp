/*
 * Decodes the lighting part of a MAP0 chunk: the light records, the vertex keys by which faces are
 * recognised, and a face's light index. The offset functions add up the sizes of the preceding
 * tables from counts in the header; lightRecordOffset builds on facesEnd and gives
 * readLightRecords its start. They read the header without a size check, so the caller must pass a
 * chunk that holds it.
 */
#include "world/light_record.h"

#include <algorithm>
#include <stdexcept>

#include "original/level_definition.h"
#include "world/little_endian.h"

namespace morvath {

using original::LevelDefinitionLayout;

LightRecord LightRecord::read(const std::uint8_t* p) {
    LightRecord light;
    // A stored colour takes four bytes and the fourth is skipped: colour 1 comes from bytes 4 to
    // 6.
    for (int i = 0; i < 4; ++i) light.colours[i] = {p[4 * i], p[4 * i + 1], p[4 * i + 2]};
    light.timer = le::u16(p + 16);
    light.repeat = le::i16(p + 18);
    light.onTime = le::u16(p + 20);
    light.offTime = le::u16(p + 22);
    light.type = p[24];
    light.on = p[25];
    light.state = p[26];
    light.limit = p[27];
    return light;
}

FaceKey readFaceKey(std::span<const std::uint8_t> data, std::uint64_t offset) {
    if (offset + 16 > data.size()) throw std::runtime_error("Truncated lighting MAP");
    const std::uint8_t* p = data.data() + offset;
    FaceKey key{le::i32(p), le::i32(p + 4), le::i32(p + 8), le::i32(p + 12)};
    // Sorting drops the corner order, so vertices 7, 2, 9, 4 and 9, 7, 4, 2 both give the key 2,
    // 4, 7, 9.
    std::sort(key.begin(), key.end());
    return key;
}

std::uint8_t readFaceLight(std::span<const std::uint8_t> data, std::uint64_t offset) {
    using F = original::FaceRecordLayout;
    if (offset + F::kLight >= data.size()) throw std::runtime_error("Truncated lighting MAP");
    return data[offset + F::kLight] & F::kLightIndexMask;
}

std::uint64_t facesEnd(std::span<const std::uint8_t> map0) {
    using L = LevelDefinitionLayout;
    const std::uint8_t* h = map0.data();
    return L::kHeaderSize + std::uint64_t{L::kVertexSize} * le::u16(h + L::kVertexCount) +
           std::uint64_t{L::kFaceSize} * le::u16(h + L::kFaceCount);
}

std::uint64_t faceOffset(std::span<const std::uint8_t> map0, std::uint32_t face) {
    using L = LevelDefinitionLayout;
    return L::kHeaderSize + std::uint64_t{L::kVertexSize} * le::u16(map0.data() + L::kVertexCount) +
           std::uint64_t{L::kFaceSize} * face;
}

std::uint64_t lightRecordOffset(std::span<const std::uint8_t> map0) {
    using L = LevelDefinitionLayout;
    const std::uint8_t* h = map0.data();
    // Widened before multiplying, since 65535 by 65535 does not fit an int.
    const std::uint64_t cells = std::uint64_t{le::u16(h + L::kGridWidth)} * le::u16(h + L::kGridHeight);
    // Tables with equal record sizes share one term, so the sum does not follow the order in which
    // they are stored.
    return facesEnd(map0) + std::uint64_t{L::kSpawnSize} * le::u16(h + L::kSpawnCount) +
           std::uint64_t{L::kWaypointSize} * (h[L::kWaypointCount] + std::uint64_t{le::u16(h + L::kPickupPlacementCount)} +
                                              le::u16(h + L::kDoorCount)) +
           std::uint64_t{L::kCellSize} * (cells + le::u16(h + L::kObjectCount) + le::u16(h + L::kLiftCount)) +
           std::uint64_t{L::kActionSize} * (std::uint64_t{h[L::kActionCount]} + h[L::kCommandCount]);
}

std::uint32_t lightRecordCount(std::span<const std::uint8_t> map0) {
    return map0[LevelDefinitionLayout::kLightCount];
}

std::vector<LightRecord> readLightRecords(std::span<const std::uint8_t> map0, const char* overflowError) {
    const std::uint64_t offset = lightRecordOffset(map0);
    const std::uint32_t count = lightRecordCount(map0);
    // Checking the whole table here lets LightRecord::read go without bounds checks. With no
    // lights, only the start has to lie within the chunk.
    if (offset + std::uint64_t{LightRecord::kSize} * count > map0.size()) throw std::runtime_error(overflowError);
    std::vector<LightRecord> lights;
    lights.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) lights.push_back(LightRecord::read(map0.data() + offset + LightRecord::kSize * i));
    return lights;
}

}  // namespace morvath
