#pragma once
// UTF-16 to UTF-8, for texts that arrive as 16-bit units (file names and texts in the
// game's own UTF-16 records). Unpaired surrogates become U+FFFD.

#include <string>
#include <string_view>

namespace morvath::plat {

std::string toUtf8(std::u16string_view text);

}  // namespace morvath::plat
