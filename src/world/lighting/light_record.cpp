/*
 * Converts light records between their stored bytes and LightRecord, and reads from a MAP0 chunk
 * what is needed to carry lights from one map's faces to another's. A caller gets the chunk from
 * readMap0, walks its faces with faceOffset, and looks their sorted keys up in the table that
 * lightsByFaceKey builds from the other map. The face readers check their own bounds, while the
 * count and offset functions trust that the header is present.
 */
#include "world/lighting/light_record.h"

#include <algorithm>
#include <stdexcept>

#include "core/form_chunks.h"
#include "core/little_endian.h"
#include "original/level/level_definition.h"

namespace morvath {

using original::LevelDefinitionLayout;

LightRecord LightRecord::read(const std::uint8_t* p) {
    LightRecord light;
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

void LightRecord::write(std::uint8_t* p) const {
    for (int i = 0; i < 4; ++i) {
        p[4 * i] = colours[i].r;
        p[4 * i + 1] = colours[i].g;
        p[4 * i + 2] = colours[i].b;
        p[4 * i + 3] = 0;
    }
    // Stores the low byte first, whatever the host's byte order, to mirror le::u16 in read: 0x0102
    // becomes 02 01.
    const auto put16 = [&](int at, std::uint16_t v) {
        p[at] = static_cast<std::uint8_t>(v);
        p[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(16, timer);
    // The cast keeps the bit pattern, so a repeat of -1 is stored as FF FF and read back as -1.
    put16(18, static_cast<std::uint16_t>(repeat));
    put16(20, onTime);
    put16(22, offTime);
    p[24] = type;
    p[25] = on;
    p[26] = state;
    p[27] = limit;
}

std::vector<std::uint8_t> readMap0(const std::filesystem::path& levelFile) {
    FormChunks chunks = readFormChunks(levelFile);
    // The table is a local about to be destroyed, so its bytes can be moved out.
    return std::move(chunks.at("MAP0"));
}

std::uint16_t mapVertexCount(std::span<const std::uint8_t> map0) {
    return le::u16(map0.data() + LevelDefinitionLayout::kVertexCount);
}

std::uint16_t mapFaceCount(std::span<const std::uint8_t> map0) {
    return le::u16(map0.data() + LevelDefinitionLayout::kFaceCount);
}

FaceKey readFaceKey(std::span<const std::uint8_t> data, std::uint64_t offset) {
    if (offset + 16 > data.size()) throw std::runtime_error("Truncated lighting MAP");
    const std::uint8_t* p = data.data() + offset;
    FaceKey key{le::i32(p), le::i32(p + 4), le::i32(p + 8), le::i32(p + 12)};
    std::sort(key.begin(), key.end());
    return key;
}

std::uint8_t readFaceLight(std::span<const std::uint8_t> data, std::uint64_t offset) {
    using F = original::FaceRecordLayout;
    // One byte is read, so the check needs only that byte's own position to lie inside the data.
    if (offset + F::kLight >= data.size()) throw std::runtime_error("Truncated lighting MAP");
    return data[offset + F::kLight] & F::kLightIndexMask;
}

std::uint64_t faceOffset(std::span<const std::uint8_t> map0, std::uint32_t face) {
    using L = LevelDefinitionLayout;
    return L::kHeaderSize + std::uint64_t{L::kVertexSize} * mapVertexCount(map0) + std::uint64_t{L::kFaceSize} * face;
}

// The offset of the face one past the last is the end of the face records.
std::uint64_t facesEnd(std::span<const std::uint8_t> map0) { return faceOffset(map0, mapFaceCount(map0)); }

std::map<FaceKey, std::int32_t> lightsByFaceKey(std::span<const std::uint8_t> map0, std::uint32_t faces) {
    std::map<FaceKey, std::int32_t> lights;
    for (std::uint32_t f = 0; f < faces; ++f) {
        const std::uint64_t at = faceOffset(map0, f);
        // try_emplace leaves an existing key alone, which makes the first face win. Both reads
        // still run for a repeated key, so a truncated duplicate throws too.
        lights.try_emplace(readFaceKey(map0, at), readFaceLight(map0, at));
    }
    return lights;
}

std::vector<LightRecord> readLightRecords(std::span<const std::uint8_t> map0, const char* overflowError) {
    const auto counts = original::LevelDefinitionCounts::fromHeader(map0);
    const std::uint64_t offset = counts.lightTableOffset();
    // One check covers the whole table, since LightRecord::read takes a bare pointer and cannot
    // check for itself.
    if (offset + std::uint64_t{LightRecord::kSize} * counts.lights > map0.size()) throw std::runtime_error(overflowError);
    std::vector<LightRecord> lights;
    lights.reserve(counts.lights);
    for (std::uint32_t i = 0; i < counts.lights; ++i) {
        lights.push_back(LightRecord::read(map0.data() + offset + LightRecord::kSize * i));
    }
    return lights;
}

}  // namespace morvath
