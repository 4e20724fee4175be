/*
 * Turns the compressed 8-bit frames of a weapon bundle into ARGB sprites. The bundle's chunks
 * supply a palette through weaponPalette, while the player image supplies the frame records
 * through WeaponFrameGroup::read. findWeaponFrameChunk joins the two by trying which chunk decodes
 * all the records, and decodeWeaponFrame then unpacks one record from a chunk and colours it. No
 * state is kept between calls, so chunk, records and palette have to belong to the same weapon.
 */
#include "enemies/weapons/weapon_bundle.h"

#include <stdexcept>

#include "world/assets/lz_frame.h"

namespace morvath {

namespace {

constexpr std::uint32_t kWeaponFramePixelLimit = 65536;
// A 5-bit channel as the console's 6-bit palette value: (c * 133245) >> 16.
constexpr std::uint32_t kSixBitScale = 133245;

}  // namespace

std::filesystem::path WeaponBundle::path(const std::filesystem::path& dataRoot, const std::string& name) {
    return dataRoot / kFolder / name;
}

FormChunks WeaponBundle::read(const std::filesystem::path& dataRoot, const std::string& name) {
    return readFormChunks(path(dataRoot, name));
}

std::vector<std::uint8_t> weaponPalette(const FormChunks& chunks) {
    const auto found = chunks.find(WeaponBundle::kPaletteChunk);
    if (found == chunks.end()) throw std::out_of_range("map::at:  key not found");
    const auto& colours = found->second;
    // Checked before the loop, which reads up to byte 511 without further tests; longer chunks are
    // accepted and the rest ignored.
    if (colours.size() < WeaponBundle::kPaletteBytes) throw std::out_of_range("vector");
    std::vector<std::uint8_t> palette(3 * WeaponBundle::kPaletteEntries);
    for (std::size_t i = 0; i < WeaponBundle::kPaletteEntries; ++i) {
        const std::uint32_t c = colours[2 * i] | (colours[2 * i + 1] << 8);
        // Scales 0..31 to 0..63, rounding down: 16 becomes 32 and 31 becomes 63.
        palette[3 * i + 0] = static_cast<std::uint8_t>(((c & 0x1F) * kSixBitScale) >> 16);
        palette[3 * i + 1] = static_cast<std::uint8_t>((((c >> 5) & 0x1F) * kSixBitScale) >> 16);
        palette[3 * i + 2] = static_cast<std::uint8_t>((((c >> 10) & 0x1F) * kSixBitScale) >> 16);
    }
    return palette;
}

std::uint32_t weaponPixelColour(std::span<const std::uint8_t> palette, std::uint8_t index) {
    if (index == 0) return 0;
    // The cap keeps a channel within its eight bits; 64 * 4 would spill into the next one. The
    // brightest palette value, 63, gives 252.
    const auto widen = [](std::uint8_t v) -> std::uint32_t { return v >= 64 ? 255u : v * 4u; };
    const std::size_t at = 3u * index;
    return 0xFF000000u | (widen(palette[at]) << 16) | (widen(palette[at + 1]) << 8) | widen(palette[at + 2]);
}

std::uint32_t WeaponFrameGroup::size(std::uint32_t group, std::uint32_t program) {
    constexpr std::uint32_t kRecord = SpriteFrameRecordLayout::kSize;
    // The order of the tests matters: the subtraction is unsigned and would wrap if the program
    // lay before the group. With 12-byte records a distance of 36 gives 3 records, and 40 gives 1.
    if (program <= group || (program - group) % kRecord != 0) return 1;
    const std::uint32_t count = (program - group) / kRecord;
    return count < kRecordLimit ? count : kRecordLimit;
}

WeaponFrameGroup WeaponFrameGroup::read(original::PlayerControlMemory image, std::uint32_t group,
                                        std::uint32_t program) {
    WeaponFrameGroup result;
    const std::uint32_t count = size(group, program);
    result.records.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        result.records.push_back(readSpriteFrameRecord(image, group + i * SpriteFrameRecordLayout::kSize));
    }
    return result;
}

std::string findWeaponFrameChunk(const FormChunks& chunks, const WeaponFrameGroup& group) {
    for (const auto& [id, data] : chunks) {
        if (id.empty() || id[0] != 'F') continue;
        bool decodes = true;
        // An empty group would accept the first 'F' chunk, but WeaponFrameGroup::read yields at
        // least one record.
        for (const auto& record : group.records) {
            try {
                (void)decompressLzFrame(data, record.dataOffset, static_cast<std::uint32_t>(record.pixelCount()));
            } catch (const std::exception&) {
                decodes = false;
                break;
            }
        }
        if (decodes) return id;
    }
    throw std::runtime_error("Weapon frame group does not match selected weapon bundle");
}

void checkWeaponFrameSize(const SpriteFrameRecord& record) {
    if (record.width == 0 || record.height == 0 || record.pixelCount() > kWeaponFramePixelLimit) {
        throw std::runtime_error("Invalid weapon frame size");
    }
}

SpriteImage decodeWeaponFrame(std::span<const std::uint8_t> chunk, const SpriteFrameRecord& record,
                              std::span<const std::uint8_t> palette) {
    // Done before decompressing, so the output size asked for is between 1 and 65536.
    checkWeaponFrameSize(record);
    const auto indices = decompressLzFrame(chunk, record.dataOffset, static_cast<std::uint32_t>(record.pixelCount()));
    SpriteImage sprite;
    sprite.width = record.width;
    sprite.height = record.height;
    sprite.x = record.x;
    sprite.y = record.y;
    sprite.pixels.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) sprite.pixels[i] = weaponPixelColour(palette, indices[i]);
    return sprite;
}

}  // namespace morvath
