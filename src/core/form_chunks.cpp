/*
 * Splits a FORM container into copies of its chunks, keyed by identifier, in one forward walk from
 * byte 12; the size and form type in the header are not checked.
 */
#include "core/form_chunks.h"

#include <stdexcept>

#include "core/asset_file.h"

namespace morvath {

FormChunks parseFormChunks(std::span<const std::uint8_t> file, const std::string& name) {
    if (file.size() < kFormHeaderSize || std::string(file.begin(), file.begin() + 4) != "FORM") {
        throw std::runtime_error("Missing FORM header: " + name);
    }
    FormChunks chunks;
    // Positions and lengths in 64 bits: a length with the top bit set must not wrap.
    std::uint64_t p = kFormHeaderSize;
    // Fewer than 8 bytes left over cannot hold a chunk header and are ignored.
    while (p + kFormChunkHeaderSize <= file.size()) {
        const std::uint64_t n = formChunkLength(file.data() + p);
        if (p + kFormChunkHeaderSize + n > file.size()) throw std::runtime_error("Truncated FORM chunk");
        const auto* begin = file.data() + p;
        chunks[std::string(begin, begin + 4)] =
            std::vector<std::uint8_t>(begin + kFormChunkHeaderSize, begin + kFormChunkHeaderSize + n);
        // Skips the pad byte after an odd length: 5 data bytes advance p by 8 + 5 + 1 = 14.
        p += kFormChunkHeaderSize + n + (n & 1);
    }
    return chunks;
}

FormChunks readFormChunks(const std::filesystem::path& path) {
    return parseFormChunks(readAssetFile(path), path.string());
}

}  // namespace morvath
