#pragma once
// Conversions between UTF-8 and the program's 16-bit and wide texts: texts that arrive as 16-bit
// units (file names and texts in the game's own UTF-16 records, typed characters) and window
// titles. Unpaired surrogates and malformed sequences become U+FFFD.

#include <string>
#include <string_view>

namespace morvath::plat {

std::string toUtf8(std::u16string_view text);
// Wide text holds whole code points (32-bit wchar_t).
std::string toUtf8(std::wstring_view text);
// UTF-8 to UTF-16 code units; a malformed, overlong or surrogate sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view text);
// UTF-8 to wide text, the same way.
std::wstring toWide(std::string_view text);

}  // namespace morvath::plat
