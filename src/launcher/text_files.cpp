/*
 * Reads a file as raw bytes and turns bytes into UTF-8 that can be displayed. Reading accepts a
 * missing file and decoding replaces a sequence cut off at the end, so the two can be chained on a
 * file that another process has only partly written.
 */
#include "launcher/text_files.h"

#include <array>
#include <fstream>

namespace morvath::launcher {

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    std::ifstream in(path, std::ios::binary);
    if (!in) return bytes;
    std::array<char, 4096> chunk;
    for (;;) {
        in.read(chunk.data(), chunk.size());
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        // The last, short read fails the stream but still delivers bytes, so they are stored
        // before this test. A 5000-byte file gives 4096, then 904, and the loop ends here.
        if (!in) break;
    }
    return bytes;
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid sequence at `at`, or 0 when none starts there. The ranges of the
// second byte rule out overlong forms, surrogates and code points past U+10FFFF.
std::size_t validSequence(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0x01 && lead <= 0x7F) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Has to come before the continuation bytes are read, because byte() does no bounds check.
    if (at + length > bytes.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string decodeUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = validSequence(bytes, at);
        if (length == 0) {
            text += kReplacement;
            // Skips one byte only, so a valid character right after the damage survives: E2 82 41
            // becomes two replacements and then "A".
            ++at;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

}  // namespace morvath::launcher
