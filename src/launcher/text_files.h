#pragma once
// Reading the small text files other processes write while the launcher watches them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvath::launcher {

// The whole file, read in pieces of 4096 bytes; what was read before a failure, or nothing when
// the file cannot be opened. Never throws.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);

// UTF-8 bytes as text the window can show: each invalid or cut-off sequence, and each NUL byte,
// becomes U+FFFD; everything else is kept as it is.
std::string decodeUtf8(std::string_view bytes);
inline std::string decodeUtf8(const std::vector<std::uint8_t>& bytes) {
    return decodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace morvath::launcher
