#pragma once
// Whole-file reads of the imported disc's files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace morvath {

// The texts a whole-file read throws: the path follows `missing`; a folder counts as missing.
struct WholeFileErrors {
    const char* missing;
    const char* cannotSize;
    const char* cannotRead;
};

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, const WholeFileErrors& errors);

// The file's whole content; throws "Missing asset: <path>", "Cannot size asset" or
// "Cannot read asset".
std::vector<std::uint8_t> readAssetFile(const std::filesystem::path& path);

}  // namespace morvath
