#pragma once
// Full-colour stills written by the disc importer: GameData/PS1/Decoded/<name>.rgba, a
// "RGBA" header with u32 width and height (1..2048) and 0xAARRGGBB pixels, little-endian.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace morvath {

// False when the file does not exist (outputs untouched); true with the outputs filled.
// Throws "Invalid decoded PS1 still" or "Invalid PS1 still extent" on a malformed file.
bool readDecodedStill(const std::filesystem::path& root, const std::string& name, std::uint32_t& width,
                      std::uint32_t& height, std::vector<std::uint32_t>& pixels);

// The same checks and decoding over a file already in memory; outputs are set only on success.
void parseDecodedStill(std::span<const std::uint8_t> file, std::uint32_t& width, std::uint32_t& height,
                       std::vector<std::uint32_t>& pixels);

}  // namespace morvath
