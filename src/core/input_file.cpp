/*
 * Reads a level file whole through readWholeFile, supplying only its own error texts.
 */
#include "core/input_file.h"

#include "core/asset_file.h"

namespace morvath {

std::vector<std::uint8_t> readInputFile(const std::filesystem::path& path) {
    return readWholeFile(path, {"Cannot open ", "Cannot size input", "Cannot read input"});
}

}  // namespace morvath
