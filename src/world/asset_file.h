#pragma once
// Whole-file reads of the imported disc's files and the FORM chunk container.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace morvath {

// The file's whole content; throws "Missing asset: <path>", "Cannot size asset" or
// "Cannot read asset".
std::vector<std::uint8_t> readAssetFile(const std::filesystem::path& path);

// Chunk data by four-byte identifier, iterated in byte-wise order of the identifiers.
using FormChunks = std::map<std::string, std::vector<std::uint8_t>>;

// Splits a FORM container read from `path`; the last chunk of an identifier wins.
FormChunks readFormChunks(const std::filesystem::path& path);

// The same split over bytes already in memory; `name` stands in the header error's text.
FormChunks parseFormChunks(std::span<const std::uint8_t> file, const std::string& name);

}  // namespace morvath
