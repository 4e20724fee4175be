/*
 * Runs a timed cycle through three lightings of one level and answers what colour a face has in
 * the current one. Both load paths reset the cycle and end in loadVariants, which checks a variant
 * map against the base, decodes its records and gives every base face a record index. After that
 * tick moves currentVariant, and faceColour looks only at the variant it selects. The records
 * themselves are not animated here, so their on flags stay as loaded.
 */
#include "world/lighting/lighting_variants.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "original/level/level_definition.h"

namespace morvath {

namespace {

using original::LevelDefinitionLayout;

[[noreturn]] void truncated() { throw std::runtime_error("Truncated lighting MAP"); }
[[noreturn]] void differentLayout() {
    throw std::runtime_error("Lighting variants do not share the original vertex layout");
}

// W must have B's vertex and face counts, hold B's faces, and carry B's vertices byte for byte.
void checkSameLayout(std::span<const std::uint8_t> base, std::span<const std::uint8_t> variant) {
    using L = LevelDefinitionLayout;
    // The sizes are checked in steps, so a chunk of two or three bytes with a different vertex
    // count is reported as another layout, not as truncated.
    if (variant.size() < 2) truncated();
    if (mapVertexCount(variant) != mapVertexCount(base)) differentLayout();
    if (variant.size() < 4) truncated();
    if (mapFaceCount(variant) != mapFaceCount(base)) differentLayout();
    const std::uint64_t end = facesEnd(base);
    if (variant.size() < end || base.size() < end) differentLayout();
    const std::uint64_t verticesEnd = faceOffset(base, 0);
    // Only the vertices are compared. The face records may differ in order and light, and
    // loadVariants pairs them by key.
    if (!std::equal(base.begin() + L::kHeaderSize, base.begin() + verticesEnd, variant.begin() + L::kHeaderSize)) {
        differentLayout();
    }
}

}  // namespace

std::filesystem::path lightingVariantFile(const std::filesystem::path& folder, int variant) {
    return folder / ("L11" + std::to_string(variant + 3) + "LEV.MAP");
}

void LightingVariants::reset(bool enable) {
    enabled = enable;
    countdown = enable ? kCycleTicks : 0;
    ticksRun = 0;
    currentVariant = 0;
    variantChanges = 0;
    matchedFaces = {};
    firstStep = enable;
    for (auto& v : variants) v = {};
}

void LightingVariants::load(const std::filesystem::path& levelPath, bool enable) {
    reset(enable);
    if (!enable) return;
    const auto folder = levelPath.parent_path();
    // L113 is both the base and variant 0. Each later variant file is read only once the ones
    // before it have passed.
    const std::vector<std::uint8_t> base = readMap0(lightingVariantFile(folder, 0));
    // Declared outside the lambda because the returned span points into it. Reading variant 2
    // replaces variant 1's bytes, by which time loadVariants is done with them.
    std::vector<std::uint8_t> later;
    loadVariants(base, [&](int k) -> std::span<const std::uint8_t> {
        if (k == 0) return base;
        later = readMap0(lightingVariantFile(folder, k));
        return later;
    });
}

void LightingVariants::loadFromMaps(std::span<const std::uint8_t> base,
                                    const std::array<std::span<const std::uint8_t>, 3>& variantMaps) {
    reset(true);
    loadVariants(base, [&](int k) { return variantMaps[k]; });
}

void LightingVariants::loadVariants(std::span<const std::uint8_t> base,
                                    const std::function<std::span<const std::uint8_t>(int)>& variantMap) {
    if (base.size() < 4) truncated();
    const std::uint32_t faces = mapFaceCount(base);

    // Built aside and moved in at the end, so a throw at any variant leaves the three empty ones
    // from reset, for which faceColour gives kUnlit.
    std::array<Variant, 3> loaded;
    std::array<std::uint32_t, 3> matched{};
    for (int k = 0; k < 3; ++k) {
        const std::span<const std::uint8_t> variant = variantMap(k);
        checkSameLayout(base, variant);
        loaded[k].records = readLightRecords(variant, "Lighting bank outside MAP");

        // The variant's last face is left out of the key map.
        const std::map<FaceKey, std::int32_t> bankByKey = lightsByFaceKey(variant, faces == 0 ? 0 : faces - 1);
        // Without records this is -1 and so is every bank below; faceColour returns before using
        // one.
        const auto lastRecord = static_cast<std::int32_t>(loaded[k].records.size()) - 1;
        loaded[k].faceBanks.reserve(faces);
        for (std::uint32_t f = 0; f < faces; ++f) {
            const std::uint64_t at = faceOffset(base, f);
            std::int32_t bank;
            if (const auto it = bankByKey.find(readFaceKey(base, at)); it != bankByKey.end()) {
                bank = it->second;
                ++matched[k];
            } else {
                // An unmatched face keeps the index from its own light byte in the base, now
                // applied to this variant's records.
                bank = readFaceLight(base, at);
            }
            // Clamps an index past the table to the last record: 9 with five records becomes 4.
            loaded[k].faceBanks.push_back(std::min(bank, lastRecord));
        }
    }
    variants = std::move(loaded);
    matchedFaces = matched;
}

int LightingVariants::tick() {
    if (!enabled || countdown == 0) return -1;
    int result = firstStep ? kAlarmStartSound : kNoSound;
    firstStep = 0;
    --countdown;
    ++ticksRun;
    // Changes fall on ticks 90, 180 and so on up to 1710. Tick 1800 would be the next, but
    // countdown is then 0, so the cycle ends after 19 changes and rests on variant 19 % 3 = 1.
    if (countdown != 0 && ticksRun % kTicksPerVariant == 0) {
        currentVariant = (currentVariant + 1) % 3;
        ++variantChanges;
        result = kVariantChangeSound;
    }
    return result;
}

LightColour LightingVariants::faceColour(std::int32_t face, std::int32_t defaultLight) const {
    const Variant& variant = variants[static_cast<std::size_t>(currentVariant)];
    if (variant.records.empty()) return kUnlit;
    std::int32_t index = face >= 0 && static_cast<std::size_t>(face) < variant.faceBanks.size()
                             ? variant.faceBanks[static_cast<std::size_t>(face)]
                             : defaultLight;
    // A bad index, from the table or from defaultLight, falls back to record 0, which exists
    // because the empty case has already returned.
    if (index < 0 || static_cast<std::size_t>(index) >= variant.records.size()) index = 0;
    const LightRecord& light = variant.records[static_cast<std::size_t>(index)];
    if (light.type == light_type::kGradient) {
        unsigned r = 0, g = 0, b = 0;
        for (const auto& c : light.colours) {
            r += c.r;
            g += c.g;
            b += c.b;
        }
        return {static_cast<std::uint8_t>(r >> 2), static_cast<std::uint8_t>(g >> 2), static_cast<std::uint8_t>(b >> 2)};
    }
    return light.colours[light.on ? 1 : 0];
}

}  // namespace morvath
