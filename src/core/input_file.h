#pragma once
// Whole-file reads of level files.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace morvath {

// Throws "Cannot open <path>" (a folder too), "Cannot size input" or "Cannot read input".
std::vector<std::uint8_t> readInputFile(const std::filesystem::path& path);

}  // namespace morvath
