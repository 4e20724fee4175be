#pragma once
// Weapon bundles: the FORM file of one weapon's on-screen frames. "C000" holds 256 15-bit
// colours; every chunk whose identifier begins with 'F' holds compressed 8-bit frames, found
// through the 12-byte frame records of the weapon's animation data in the image.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/form_chunks.h"
#include "enemies/sprites/sprite_frame_record.h"
#include "enemies/sprites/sprite_image.h"
#include "original/image/player_control_memory.h"

namespace morvath {

struct WeaponBundle {
    static constexpr const char* kFolder = "GameData/PS1/CD/GFX";
    static constexpr const char* kPaletteChunk = "C000";
    static constexpr std::size_t kPaletteBytes = 512;   // 256 colours used
    static constexpr std::size_t kPaletteEntries = 256;

    // <data root>/GameData/PS1/CD/GFX/<name>
    static std::filesystem::path path(const std::filesystem::path& dataRoot, const std::string& name);
    // The bundle's chunks; throws what readFormChunks throws.
    static FormChunks read(const std::filesystem::path& dataRoot, const std::string& name);
};

// The 768-byte palette of a bundle: 256 (red, green, blue) entries of 0..63 values. A missing
// "C000" throws std::out_of_range "map::at:  key not found"; a shorter one std::out_of_range.
std::vector<std::uint8_t> weaponPalette(const FormChunks& chunks);

// ARGB of a frame pixel index: 0 is transparent, others opaque with each channel v as v * 4
// (255 from 64 up).
std::uint32_t weaponPixelColour(std::span<const std::uint8_t> palette, std::uint8_t index);

// The frame records of one animation state: from its first record up to its program, when the
// program follows by whole records (at most 32), else the first record alone.
struct WeaponFrameGroup {
    static constexpr std::uint32_t kRecordLimit = 32;
    std::vector<SpriteFrameRecord> records;

    static std::uint32_t size(std::uint32_t group, std::uint32_t program);
    static WeaponFrameGroup read(original::PlayerControlMemory image, std::uint32_t group, std::uint32_t program);
};

// The identifier of the first 'F' chunk (in identifier order) that decodes every record of the
// group; throws "Weapon frame group does not match selected weapon bundle" when none does.
std::string findWeaponFrameChunk(const FormChunks& chunks, const WeaponFrameGroup& group);

// Decodes one frame record from a chunk into a sprite. A record of 0 pixels or more than 65536
// throws "Invalid weapon frame size"; decode failures propagate.
SpriteImage decodeWeaponFrame(std::span<const std::uint8_t> chunk, const SpriteFrameRecord& record,
                              std::span<const std::uint8_t> palette);
void checkWeaponFrameSize(const SpriteFrameRecord& record);

}  // namespace morvath
