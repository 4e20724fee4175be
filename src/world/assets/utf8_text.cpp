/*
 * Decodes UTF-8 one sequence at a time, taking at least one byte for each wide character it
 * appends, so the space reserved up front is enough and the loop always ends.
 */
#include "world/assets/utf8_text.h"

#include <cstdint>

namespace morvath {

std::wstring utf8ToWide(std::string_view text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        // The smallest value that needs this many bytes; anything lower is overlong, as C0 80 is
        // for 0.
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(static_cast<wchar_t>(kReplacement));
            ++i;
            continue;
        }
        std::size_t taken = 1;
        // Stops at the first byte that is not a continuation, which is then read as a lead itself:
        // E2 82 41 gives one U+FFFD, then 'A'.
        while (taken < length && i + taken < text.size() &&
               (static_cast<std::uint8_t>(text[i + taken]) & 0xC0) == 0x80) {
            value = (value << 6) | (static_cast<std::uint8_t>(text[i + taken]) & 0x3F);
            ++taken;
        }
        const bool valid = taken == length && value >= minimum && value <= 0x10FFFF &&
                           !(value >= 0xD800 && value <= 0xDFFF);
        out.push_back(static_cast<wchar_t>(valid ? value : kReplacement));
        i += taken;
    }
    return out;
}

}  // namespace morvath
