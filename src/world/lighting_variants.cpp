/*
 * Loads three lightings of the same level geometry, steps through them on a tick counter and gives
 * a face's colour under the current one. loadVariants asks its callback for one MAP0 at a time,
 * checks it against the base and turns it into records plus a record index per base face. reset
 * must come before it, as it does in both loads, because it sets up the counters that tick runs
 * on. faceColour depends on tick only through currentVariant.
 */
#include "world/lighting_variants.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "original/level_definition.h"
#include "world/asset_file.h"
#include "world/little_endian.h"

namespace morvath {

namespace {

using original::LevelDefinitionLayout;

[[noreturn]] void truncated() { throw std::runtime_error("Truncated lighting MAP"); }
[[noreturn]] void differentLayout() {
    throw std::runtime_error("Lighting variants do not share the original vertex layout");
}

// Has no bounds check; checkSameLayout and loadVariants test the chunk's size before they call it.
std::uint16_t u16At(std::span<const std::uint8_t> map0, std::uint32_t field) { return le::u16(map0.data() + field); }

// W must have B's vertex and face counts, hold B's faces, and carry B's vertices byte for byte.
void checkSameLayout(std::span<const std::uint8_t> base, std::span<const std::uint8_t> variant) {
    using L = LevelDefinitionLayout;
    if (variant.size() < 2) truncated();
    if (u16At(variant, L::kVertexCount) != u16At(base, L::kVertexCount)) differentLayout();
    if (variant.size() < 4) truncated();
    if (u16At(variant, L::kFaceCount) != u16At(base, L::kFaceCount)) differentLayout();
    const std::uint64_t end = facesEnd(base);
    // A base too short for its own faces also ends here, and is reported as a layout difference.
    if (variant.size() < end || base.size() < end) differentLayout();
    const std::uint64_t verticesEnd = L::kHeaderSize + std::uint64_t{L::kVertexSize} * u16At(base, L::kVertexCount);
    // Neither range is checked by std::equal, so this relies on the size test above. Heights count
    // as well, since whole vertices are compared.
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
    // Makes the first tick after a load answer with kAlarmStartSound; tick clears it.
    firstStep = enable;
    for (auto& v : variants) v = {};
}

void LightingVariants::load(const std::filesystem::path& levelPath, bool enable) {
    reset(enable);
    if (!enable) return;
    const auto folder = levelPath.parent_path();
    // Each variant file is read only once the ones before it have passed.
    loadVariants(readFormChunks(lightingVariantFile(folder, 0)).at("MAP0"), [&](int k) {
        // Returned by value, because the table of chunks it comes from is a temporary. For k = 0
        // the base file is read a second time and serves as variant 0.
        return readFormChunks(lightingVariantFile(folder, k)).at("MAP0");
    });
}

void LightingVariants::loadFromMaps(std::span<const std::uint8_t> base,
                                    const std::array<std::span<const std::uint8_t>, 3>& variantMaps) {
    reset(true);
    // The callback hands over owned bytes, so the spans are copied here and need to live only
    // until this call returns.
    loadVariants(base, [&](int k) { return std::vector<std::uint8_t>(variantMaps[k].begin(), variantMaps[k].end()); });
}

void LightingVariants::loadVariants(std::span<const std::uint8_t> base,
                                    const std::function<std::vector<std::uint8_t>(int)>& readVariant) {
    if (base.size() < 4) truncated();
    const std::uint32_t faces = u16At(base, LevelDefinitionLayout::kFaceCount);

    // The members are replaced only after all three variants have passed; a throw before that
    // leaves them as reset emptied them.
    std::array<Variant, 3> loaded;
    std::array<std::uint32_t, 3> matched{};
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::uint8_t> variant = readVariant(k);
        checkSameLayout(base, variant);
        loaded[k].records = readLightRecords(variant, "Lighting bank outside MAP");

        // The variant's last face is left out of the key map.
        std::map<FaceKey, std::int32_t> bankByKey;
        // Written as f + 1 < faces because faces - 1 would wrap for a map without faces. With a
        // single face no key is stored, and that face takes the base's light byte.
        for (std::uint32_t f = 0; f + 1 < faces; ++f) {
            const std::uint64_t at = faceOffset(variant, f);
            bankByKey.try_emplace(readFaceKey(variant, at), readFaceLight(variant, at));
        }
        const auto lastRecord = static_cast<std::int32_t>(loaded[k].records.size()) - 1;
        loaded[k].faceBanks.reserve(faces);
        for (std::uint32_t f = 0; f < faces; ++f) {
            const std::uint64_t at = faceOffset(base, f);
            std::int32_t bank;
            if (const auto it = bankByKey.find(readFaceKey(base, at)); it != bankByKey.end()) {
                bank = it->second;
                ++matched[k];
            } else {
                bank = readFaceLight(base, at);
            }
            // The upper clamp makes index 7 with three records 2. With no records it stores -1,
            // which faceColour does not reach.
            loaded[k].faceBanks.push_back(std::min(bank, lastRecord));
        }
    }
    variants = std::move(loaded);
    matchedFaces = matched;
}

int LightingVariants::tick() {
    if (!enabled || countdown == 0) return -1;
    // The start sound cannot be overwritten below on the first tick, as ticksRun is then 1 and no
    // multiple of 90.
    int result = firstStep ? kAlarmStartSound : kNoSound;
    firstStep = 0;
    --countdown;
    ++ticksRun;
    // The countdown test suppresses the change due on tick 1800. The last one is at 1710, the
    // 19th, so variant 1 stays current when the cycle stops.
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
    // Record 0 stands in for an index out of range, including a defaultLight the caller got wrong;
    // the empty table was handled above.
    if (index < 0 || static_cast<std::size_t>(index) >= variant.records.size()) index = 0;
    const LightRecord& light = variant.records[static_cast<std::size_t>(index)];
    if (light.type == light_type::kGradient) {
        // Four bytes can add up to 1020, so the sums need a wider type. Shifting by two truncates
        // the mean: 10 + 11 + 12 + 14 = 47 gives 11.
        unsigned r = 0, g = 0, b = 0;
        for (const auto& c : light.colours) {
            r += c.r;
            g += c.g;
            b += c.b;
        }
        return {static_cast<std::uint8_t>(r >> 2), static_cast<std::uint8_t>(g >> 2), static_cast<std::uint8_t>(b >> 2)};
    }
    // Colour 1 is the lit phase and colour 0 the dark one; colours 2 and 3 matter only to
    // gradients.
    return light.colours[light.on ? 1 : 0];
}

}  // namespace morvath
