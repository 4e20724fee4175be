/*
 * Assigns light records to a level's faces, animates them tick by tick and answers colour queries
 * from their current state. Loading pairs the level's faces with those of a source map, then keeps
 * the records twice: a live copy that tick and stepState change, and the loaded copy to which
 * waiting lights return. A load clears the members first and fills them last, so one that fails or
 * finds another floor plan leaves no lights behind.
 */
#include "world/lighting/level_lights.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "original/level/level_definition.h"
#include "world/lighting/lighting_variants.h"

namespace morvath {

namespace {

using original::LevelDefinitionLayout;

// Same vertices, heights aside: bytes 0-1 (x) and 4-7 (z and the unused pair) of each vertex.
bool sameFloorPlan(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target) {
    using L = LevelDefinitionLayout;
    const std::uint32_t count = mapVertexCount(source);
    if (count != mapVertexCount(target)) return false;
    const std::uint64_t end = L::kHeaderSize + std::uint64_t{L::kVertexSize} * count;
    // std::equal below takes no end for its second range, so both chunks must be known to hold all
    // vertices first.
    if (source.size() < end || target.size() < end) return false;
    for (std::uint64_t v = L::kHeaderSize; v < end; v += L::kVertexSize) {
        if (!std::equal(source.begin() + v, source.begin() + v + 2, target.begin() + v) ||
            !std::equal(source.begin() + v + 4, source.begin() + v + 8, target.begin() + v + 4)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void LevelLights::clear() {
    active = 0;
    matchedFaces = 0;
    totalFaces = 0;
    lights.clear();
    initialLights.clear();
    faceLights.clear();
}

void LevelLights::load(const std::filesystem::path& levelPath, const std::filesystem::path& root, int variant) {
    clear();
    const auto discFolder = root / "GameData" / "PS1" / "CD" / levelPath.parent_path().filename();
    std::filesystem::path sourcePath = discFolder / levelPath.filename();
    // Only the disc copy has a fallback, the level's own file; a missing variant file leaves the
    // level unlit.
    if (variant >= 0) {
        sourcePath = lightingVariantFile(discFolder, variant);
    } else if (!std::filesystem::exists(sourcePath)) {
        sourcePath = levelPath;
    }
    if (!std::filesystem::exists(sourcePath)) return;

    const std::vector<std::uint8_t> target = readMap0(levelPath);
    const std::vector<std::uint8_t> source = readMap0(sourcePath);
    loadFromMaps(target, source);
}

void LevelLights::loadFromMaps(std::span<const std::uint8_t> target, std::span<const std::uint8_t> source) {
    clear();
    if (source.size() < 4 || target.size() < 2) throw std::runtime_error("Truncated lighting MAP");
    // Past this test both chunks hold their vertices, so both headers are whole.
    if (!sameFloorPlan(source, target)) return;

    std::vector<LightRecord> records = readLightRecords(source, "PS1 light records exceed MAP0");

    const std::uint32_t sourceFaces = mapFaceCount(source);
    const std::map<FaceKey, std::int32_t> lightByKey = lightsByFaceKey(source, sourceFaces);

    const std::uint32_t targetFaces = mapFaceCount(target);
    std::vector<std::int32_t> perFace;
    perFace.reserve(targetFaces);
    std::uint32_t matched = 0;
    for (std::uint32_t f = 0; f < targetFaces; ++f) {
        const FaceKey key = readFaceKey(target, faceOffset(target, f));
        std::int32_t light = kNoLight;
        // The face at the same index goes first because keys can repeat: of two source faces on
        // the same four vertices, the map keeps only the first one's light.
        if (f < sourceFaces && readFaceKey(source, faceOffset(source, f)) == key) {
            light = readFaceLight(source, faceOffset(source, f));
        } else if (const auto it = lightByKey.find(key); it != lightByKey.end()) {
            light = it->second;
        }
        perFace.push_back(light);
        // An index past the record table is stored but not counted; vertexColour answers it with
        // kNeutral.
        if (light < static_cast<std::int32_t>(records.size())) ++matched;
    }

    lights = records;
    initialLights = std::move(records);
    faceLights = std::move(perFace);
    matchedFaces = matched;
    totalFaces = targetFaces;
    // With 100 faces, 99 matches make the level active and 98 do not.
    active = std::uint64_t{matched} + 1 >= targetFaces;
}

void LevelLights::tick(std::uint32_t random) {
    for (std::size_t i = 0; i < lights.size(); ++i) {
        LightRecord& light = lights[i];
        if (light.type == light_type::kSteady || light.type == light_type::kGradient) continue;
        if (light.state != light.limit) {
            // Not switched on yet: the light rests in its loaded phase.
            light.timer = initialLights[i].timer;
            light.repeat = initialLights[i].repeat;
            light.on = initialLights[i].on;
            continue;
        }
        std::uint16_t& t = light.timer;
        if (light.type == light_type::kToggle) {
            // A toggle phase lasts its time in ticks, but at least one: an onTime of 3 counts to
            // 2, then 1, and the third tick switches.
            if (t < 2) {
                light.on = !light.on;
                t = light.on ? light.onTime : light.offTime;
            } else {
                --t;
            }
            continue;
        }
        if (light.type != light_type::kFlicker && light.type != light_type::kRandomPulse &&
            light.type != light_type::kFastRandomPulse) {
            continue;
        }
        if (t > 0) {
            --t;
        } else if (light.type == light_type::kFlicker) {
            // repeat drops each time the light goes off, so 2 gives two dark phases. At 0 neither
            // branch applies to a lit light, and it stays on.
            if (light.on && light.repeat != 0) {
                light.on = 0;
                --light.repeat;
                // The switch comes one tick after t reaches 0, so offTime 2 with random bits of 1
                // gives t = 4 and five dark ticks.
                t = static_cast<std::uint16_t>(light.offTime + (random & 3) + 1);
            } else if (!light.on) {
                light.on = 1;
                t = static_cast<std::uint16_t>(light.onTime + (random & 3) + 1);
            }
        } else {
            const bool wasOn = light.on;
            light.on = !wasOn;
            // Going off draws 1 to 8 and coming on 1 to 4; the fast type reduces these to 0 to 3
            // and 0 to 1. The lights share one random word, so those switching the same way on a
            // tick draw the same f.
            const std::uint32_t f = wasOn ? ((random >> 8) & 7) + 1 : (random & 3) + 1;
            t = static_cast<std::uint16_t>(light.type == light_type::kRandomPulse ? f : (f - 1) / 2);
        }
    }
}

void LevelLights::stepState(std::uint8_t amount, std::uint32_t light) {
    if (light >= lights.size()) return;
    LightRecord& record = lights[light];
    // With a limit of 6, state 2 plus 9 is capped to 6, but state 10 plus 250 wraps to 4 and stays
    // there. Reaching the limit lets tick animate the light.
    record.state = std::min<std::uint8_t>(static_cast<std::uint8_t>(record.state + amount), record.limit);
}

LightColour LevelLights::vertexColour(std::uint32_t face, std::uint32_t corner) const {
    if (face >= faceLights.size()) return kNeutral;
    const std::int32_t index = faceLights[face];
    if (index < 0 || static_cast<std::size_t>(index) >= lights.size()) return kNeutral;
    const LightRecord& light = lights[index];
    if (light.type == light_type::kGradient) {
        // Corners 0 and 1 take the first two colours swapped; the mask keeps the index inside the
        // table.
        static constexpr int kCornerColour[4] = {1, 0, 2, 3};
        return light.colours[kCornerColour[corner & 3]];
    }
    return light.colours[light.on ? 1 : 0];
}

LightColour LevelLights::faceColour(std::uint32_t face) const {
    unsigned r = 0, g = 0, b = 0;
    for (std::uint32_t corner = 0; corner < 4; ++corner) {
        const LightColour c = vertexColour(face, corner);
        r += c.r, g += c.g, b += c.b;
    }
    return {static_cast<std::uint8_t>(r / 4), static_cast<std::uint8_t>(g / 4), static_cast<std::uint8_t>(b / 4)};
}

}  // namespace morvath
