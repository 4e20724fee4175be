/*
 * Reads a whole file into a byte vector and throws std::runtime_error when it cannot be opened,
 * sized or read in full.
 */
#include "world/input_file.h"

#include <fstream>
#include <stdexcept>

namespace morvath {

std::vector<std::uint8_t> readInputFile(const std::filesystem::path& path) {
    // Opened at its end so that tellg gives the size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("Cannot open " + path.string());
    const std::streamoff size = in.tellg();
    if (size < 0) throw std::runtime_error("Cannot size input");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) throw std::runtime_error("Cannot read input");
    return bytes;
}

}  // namespace morvath
