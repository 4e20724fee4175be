/*
 * Turns UTF-8 into wide text by way of UTF-16, joining each surrogate pair into one code point.
 */
#include "frontend/wide_text.h"

#include "platform/system/utf8.h"

namespace morvath {

std::wstring widenUtf8(std::string_view text) {
    const std::u16string units = plat::toUtf16(text);
    std::wstring wide;
    wide.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size()) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; ++i steps over the second
            // half.
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00)));
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

}  // namespace morvath
