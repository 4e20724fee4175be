/*
 * Encodes a progress snapshot as a password and stores it in two byte forms, told apart by the
 * first byte: 0 for one byte a character, 1 for four.
 */
#include <cwctype>
#include <string>

#include "modes/level_password.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// One byte a character, behind the first byte that chooses that form.
fixtures::Bytes narrow(const std::wstring& s) {
    fixtures::Bytes out{0};
    // The cast keeps the low 8 bits, so a character above 0xFF would not survive this form.
    for (const wchar_t c : s) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

// Four bytes a character.
fixtures::Bytes wide(const std::wstring& s) {
    fixtures::Bytes out{1};
    for (const wchar_t c : s) {
        const auto unit = static_cast<std::uint32_t>(c);
        // Low byte first: 0xE9 becomes E9 00 00 00, whatever the platform's width of wchar_t.
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(unit >> (8 * b)));
    }
    return out;
}

const SeedRegistration seeds("fuzz_level_password", [] {
    ProgressSnapshot state;
    state.loot[0] = 0x7C;
    state.loot[4] = 100;
    state.loot[10] = 15;
    state.missionIndex = 12;
    state.difficulty = 2;
    state.weapon = 3;
    const std::wstring password = encodePassword(state);
    std::wstring grouped;
    for (std::size_t i = 0; i < password.size(); ++i) {
        // The separator goes in before characters 4, 8 and so on, so ABCDEFGH becomes abcd- efgh.
        if (i > 0 && i % 4 == 0) grouped += L"- ";
        grouped.push_back(static_cast<wchar_t>(std::towlower(password[i])));
    }
    // The last seed swaps the first character for A and adds one outside ASCII; substr(1) needs a
    // password that isn't empty.
    return std::vector<fixtures::Bytes>{
        narrow(encodePassword(ProgressSnapshot{})),
        narrow(password),
        narrow(grouped),
        wide(password),
        wide(L"A" + password.substr(1) + L"\u00e9"),
    };
});

}  // namespace
}  // namespace morvath::fuzz
