#pragma once
// An enemy bundle (GameData/PS1/CD/NME/<name>.BND): a FORM file whose chunks are told apart by
// their first identifier byte only. 'C' chunks of at least 512 bytes hold the palette (256
// console colours); 'F' chunks are numbered sections ("F000", "F012") of frame pixels; the rest
// is skipped.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvath {

inline constexpr std::uint32_t kNmePaletteEntries = 256;
inline constexpr std::uint32_t kNmePaletteBytes = 2 * kNmePaletteEntries;
inline constexpr std::uint32_t kNmeSectionLimit = 100;  // section numbers 0..99

struct NmeBundle {
    // 256 ARGB entries of the last palette chunk; none when the bundle has no palette chunk.
    std::optional<std::vector<std::uint32_t>> palette;
    // Section n's bytes (the chunk's data without its pad byte); numbers never given stay empty.
    std::vector<std::vector<std::uint8_t>> sections;
};

// A console colour (red bits 0-4, green 5-9, blue 10-14, bit 15 ignored) as opaque ARGB, each
// channel widened as floor(c * 255 / 31).
constexpr std::uint32_t consoleColourToArgb(std::uint16_t colour) {
    const auto widen = [](std::uint32_t c) { return c * 255 / 31; };
    return 0xFF000000u | (widen(colour & 31) << 16) | (widen((colour >> 5) & 31) << 8) | widen((colour >> 10) & 31);
}

// Reads the bundle from bytes in memory. Throws std::runtime_error "Invalid enemy FORM" (under 12
// bytes or no "FORM"), "Enemy chunk exceeds bundle", "Enemy section index out of range"; a
// section identifier without digits throws std::invalid_argument, as the number conversion does.
NmeBundle parseNmeBundle(std::span<const std::uint8_t> file);

// The file of bundle `name` under the data root.
std::filesystem::path nmeBundlePath(const std::filesystem::path& dataRoot, const std::string& name);

// Reads and parses the file; throws "Missing enemy asset: <path>", "Cannot size enemy asset",
// "Cannot read enemy asset" and what parseNmeBundle throws.
NmeBundle readNmeBundle(const std::filesystem::path& path);

}  // namespace morvath
