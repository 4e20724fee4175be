/*
 * Thin wrappers over the standard string_view tests; matching is case-sensitive, and the pattern
 * must be a non-null, zero-terminated string.
 */
#include "frontend/screens/text_tests.h"

namespace morvath {

bool startsWith(const std::string& text, const char* prefix) { return std::string_view(text).starts_with(prefix); }

bool startsWithWide(std::wstring_view text, const wchar_t* prefix) { return text.starts_with(prefix); }

bool endsWithWide(std::wstring_view text, const wchar_t* suffix) { return text.ends_with(suffix); }

}  // namespace morvath
