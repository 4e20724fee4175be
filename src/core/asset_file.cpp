#include "core/asset_file.h"

#include <fstream>
#include <stdexcept>

namespace morvath {

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, const WholeFileErrors& errors) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A folder opens as a stream on some systems and reports an absurd size; it is no file.
    std::error_code ignored;
    if (!in || std::filesystem::is_directory(path, ignored)) throw std::runtime_error(errors.missing + path.string());
    const std::streamoff end = in.tellg();
    if (end < 0) throw std::runtime_error(errors.cannotSize);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error(errors.cannotRead);
    return bytes;
}

std::vector<std::uint8_t> readAssetFile(const std::filesystem::path& path) {
    return readWholeFile(path, {"Missing asset: ", "Cannot size asset", "Cannot read asset"});
}

}  // namespace morvath
