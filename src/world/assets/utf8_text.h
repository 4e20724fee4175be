#pragma once
// UTF-8 (the encoding of the disc importer's text files) to the program's wide strings.

#include <string>
#include <string_view>

namespace morvath {

// Decodes UTF-8; a malformed or overlong sequence, a surrogate or a value above U+10FFFF
// becomes U+FFFD, so that any byte string yields a text.
std::wstring utf8ToWide(std::string_view text);

}  // namespace morvath
