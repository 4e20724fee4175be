#pragma once
// The FORM chunk container in which the disc keeps levels, textures and other assets.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace morvath {

// The FORM container's framing: a 12-byte header ("FORM", size, form type), then chunks of an
// 8-byte header (identifier, big-endian u32 length), the data and a pad byte to an even length.
inline constexpr std::size_t kFormHeaderSize = 12;
inline constexpr std::size_t kFormChunkHeaderSize = 8;

// The length field of the chunk header at `chunk` (whose 8 bytes the caller has checked).
inline std::uint32_t formChunkLength(const std::uint8_t* chunk) {
    return (std::uint32_t{chunk[4]} << 24) | (std::uint32_t{chunk[5]} << 16) | (std::uint32_t{chunk[6]} << 8) |
           chunk[7];
}

// Chunk data by four-byte identifier, iterated in byte-wise order of the identifiers.
using FormChunks = std::map<std::string, std::vector<std::uint8_t>>;

// Splits a FORM container read from `path`; the last chunk of an identifier wins.
FormChunks readFormChunks(const std::filesystem::path& path);

// The same split over bytes already in memory; `name` stands in the header error's text.
FormChunks parseFormChunks(std::span<const std::uint8_t> file, const std::string& name);

}  // namespace morvath
