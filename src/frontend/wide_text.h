#pragma once
// UTF-8 (file names, exception messages) as the menu's wide text, whole code points.

#include <string>
#include <string_view>

namespace morvath {

// Malformed sequences become U+FFFD.
std::wstring widenUtf8(std::string_view text);

}  // namespace morvath
