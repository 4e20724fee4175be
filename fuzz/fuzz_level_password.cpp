// Arbitrary text as a typed level password: a password that decodes is inside every range, and
// encoding what it decoded gives a password that decodes to the same state. The first byte
// chooses how the rest becomes characters: one byte each, or four bytes each (any code point).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "modes/level_password.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::wstring text;
    if (data[0] % 2 == 0) {
        for (std::size_t i = 1; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    } else {
        for (std::size_t i = 1; i + 4 <= size; i += 4) {
            std::uint32_t unit = 0;
            std::memcpy(&unit, data + i, 4);
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    const morvath::ProgressSnapshot decoded = morvath::decodePassword(text);
    if (!decoded.valid) return 0;
    if (decoded.missionIndex > 34 || decoded.difficulty > 2 || decoded.weapon > 4) __builtin_trap();
    const std::wstring again = morvath::encodePassword(decoded);
    if (again.size() != morvath::kPasswordLength) __builtin_trap();
    if (!(morvath::decodePassword(again) == decoded)) __builtin_trap();
    return 0;
}
