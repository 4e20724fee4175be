/*
 * Loads a file in one read and splits FORM bytes into a map of chunks. Paths go through
 * readWholeFile, which takes its error texts from the caller, and the bytes go on to
 * parseFormChunks, which also accepts bytes from memory. A failed check throws, so no partial
 * buffer or map is returned.
 */
#include "world/asset_file.h"

#include <fstream>
#include <stdexcept>

namespace morvath {

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, const WholeFileErrors& errors) {
    // Opening at the end makes the tellg below give the size; seekg must go back to 0 before the
    // read.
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

FormChunks parseFormChunks(std::span<const std::uint8_t> file, const std::string& name) {
    if (file.size() < kFormHeaderSize || std::string(file.begin(), file.begin() + 4) != "FORM") {
        throw std::runtime_error("Missing FORM header: " + name);
    }
    FormChunks chunks;
    // Positions and lengths in 64 bits: a length with the top bit set must not wrap.
    std::uint64_t p = kFormHeaderSize;
    while (p + kFormChunkHeaderSize <= file.size()) {
        const std::uint64_t n = formChunkLength(file.data() + p);
        if (p + kFormChunkHeaderSize + n > file.size()) throw std::runtime_error("Truncated FORM chunk");
        const auto* begin = file.data() + p;
        chunks[std::string(begin, begin + 4)] =
            std::vector<std::uint8_t>(begin + kFormChunkHeaderSize, begin + kFormChunkHeaderSize + n);
        // An odd-length chunk is followed by one pad byte that its length leaves out: n = 5
        // advances 6 bytes past the chunk header. If the last chunk lacks its pad, p ends one past
        // the file and the loop stops.
        p += kFormChunkHeaderSize + n + (n & 1);
    }
    return chunks;
}

FormChunks readFormChunks(const std::filesystem::path& path) {
    return parseFormChunks(readAssetFile(path), path.string());
}

}  // namespace morvath
