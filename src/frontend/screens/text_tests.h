#pragma once
// Prefix and suffix tests on narrow and wide text. An empty pattern always matches.

#include <string>
#include <string_view>

namespace morvath {

bool startsWith(const std::string& text, const char* prefix);
bool startsWithWide(std::wstring_view text, const wchar_t* prefix);
bool endsWithWide(std::wstring_view text, const wchar_t* suffix);

}  // namespace morvath
