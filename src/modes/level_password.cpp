/*
 * Packs a progress snapshot into a 20-byte state, spells its 160 bits as 32 five-bit symbols, and
 * reads such text back. Both directions walk one table of state and loot byte pairs; the checksum,
 * difficulty, mission and weapon bytes are handled apart from it. Encoding fills in the checksum
 * last, because it sums the other bytes. Decoding rebuilds the whole state before it checks any
 * byte, and returns a default snapshot at the first failure.
 */
#include "modes/level_password.h"

#include <array>
#include <cstdint>

#include "original/player/carried_loot.h"

namespace morvath {

namespace {

using Loot = original::CarriedLootLayout;

// 20 bytes x 8 = 160 bits = 32 symbols x 5 bits, so nothing is padded. A change here must keep
// that product equal to kPasswordLength x kSymbolBits.
constexpr std::size_t kStateBytes = 20;
constexpr std::uint32_t kSymbolBits = 5;
using State = std::array<std::uint8_t, kStateBytes>;

// Bytes of the state that are not copied from the loot.
constexpr std::size_t kChecksumByte = 5;
constexpr std::size_t kDifficultyByte = 6;
constexpr std::size_t kMissionByte = 16;
constexpr std::size_t kWeaponByte = 17;  // weapon code x 32 + the five ownership bits

// The sum starts above 0, so an all-zero state fails: 32 times "B" stores checksum 0 where 25 is
// expected.
constexpr std::uint8_t kChecksumBase = 25;
constexpr std::uint8_t kArmourHighMask = 0x3F;
constexpr std::uint32_t kLastMission = 34;
constexpr std::uint8_t kRefusedDifficulty = 3;
constexpr std::uint32_t kWeaponCodes = 5;
constexpr std::uint32_t kOwnershipShift = 2;     // the ownership bits sit at bits 2..6 of the flag word
constexpr std::uint8_t kOwnershipBits = 0x1F;

// State byte <- loot byte, both ways; the armour's high byte keeps its low six bits only.
struct LootByte {
    std::size_t state;
    std::uint32_t loot;
};
// Sixteen of the 20 state bytes; the missing indices 5, 6, 16 and 17 are the four named above.
// Two-byte values take two entries, one for each byte.
constexpr std::array<LootByte, 16> kLootBytes = {{
    {0, Loot::kHealth},
    {1, Loot::kHealth + 1},
    {2, Loot::kArmour},
    {3, Loot::kArmour + 1},
    {4, Loot::kAutogunRounds},
    {7, Loot::kPistolRounds},
    {8, Loot::kShotgunShells},
    {9, Loot::kSeismicCharges},
    {10, Loot::kCarbineRounds},
    {11, Loot::kCarbineRounds + 1},
    {12, Loot::kFlamethrowerFuel},
    {13, Loot::kFlamethrowerFuel + 1},
    {14, Loot::kPistolClips},
    {15, Loot::kCarbineClips},
    {18, Loot::kGrenades},
    {19, Loot::kAutogunClips},
}};
constexpr std::size_t kArmourHighByte = 3;

// Weapon index (0 pistol, 1 shotgun, 2 carbine, 3 autogun, 4 flamethrower) <-> code; the table
// is its own inverse.
constexpr std::array<std::uint8_t, kWeaponCodes> kWeaponCode = {0, 1, 2, 4, 3};

// The sum modulo 256. Leaving out its own byte lets one function serve encoding, where that byte
// is still 0, and decoding, where it holds the stored sum.
std::uint8_t checksum(const State& state) {
    std::uint32_t sum = kChecksumBase;
    for (std::size_t i = 0; i < state.size(); ++i) {
        if (i != kChecksumByte) sum += state[i];
    }
    return static_cast<std::uint8_t>(sum);
}

// Bit i of the 160 is bit (7 - i % 8) of byte i / 8: byte 0 first, most significant bit first.
std::uint32_t bitAt(const State& state, std::uint32_t i) { return (state[i / 8] >> (7 - i % 8)) & 1u; }
void setBit(State& state, std::uint32_t i) { state[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8)); }

bool isAsciiSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

}  // namespace

std::wstring encodePassword(const ProgressSnapshot& snapshot) {
    State state{};
    for (const LootByte& b : kLootBytes) state[b.state] = snapshot.loot[b.loot];
    state[kArmourHighByte] &= kArmourHighMask;
    state[kDifficultyByte] = static_cast<std::uint8_t>(snapshot.difficulty & 3);
    state[kMissionByte] = static_cast<std::uint8_t>(snapshot.missionIndex);
    // The clamp also keeps the index inside kWeaponCode.
    const std::uint32_t weapon = snapshot.weapon < kWeaponCodes ? snapshot.weapon : kWeaponCodes - 1;
    // Weapon 3 has code 4, and a flag byte of 0x14 gives ownership 5, so the byte is 4 x 32 + 5 =
    // 133. Decoding splits it again: 133 / 32 = 4 gives weapon 3, and 5 << 2 gives 0x14.
    state[kWeaponByte] = static_cast<std::uint8_t>(kWeaponCode[weapon] * 32 +
                                                   ((snapshot.loot[Loot::kFlags] >> kOwnershipShift) & kOwnershipBits));
    state[kChecksumByte] = checksum(state);

    std::wstring text;
    for (std::uint32_t k = 0; k < kPasswordLength; ++k) {
        std::uint32_t value = 0;
        // Gathers five bits, highest first. If byte 0 is 100 (01100100), the first symbol is 01100
        // = 12, "Q", and the last three bits open the second symbol.
        for (std::uint32_t b = 0; b < kSymbolBits; ++b) value = value << 1 | bitAt(state, k * kSymbolBits + b);
        text.push_back(kPasswordAlphabet[value]);
    }
    return text;
}

ProgressSnapshot decodePassword(std::wstring_view text) {
    std::wstring symbols;
    for (wchar_t c : text) {
        if (isAsciiSpace(c) || c == L'-') continue;
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        symbols.push_back(c);
        // Stops at the 33rd symbol, so an overlong text is not copied to its end.
        if (symbols.size() > kPasswordLength) return {};
    }
    if (symbols.size() != kPasswordLength) return {};

    State state{};
    for (std::uint32_t k = 0; k < kPasswordLength; ++k) {
        const std::size_t value = kPasswordAlphabet.find(symbols[k]);
        if (value == std::wstring_view::npos) return {};
        for (std::uint32_t b = 0; b < kSymbolBits; ++b) {
            // The state starts zeroed, so writing the 1 bits is enough.
            if ((value >> (kSymbolBits - 1 - b)) & 1u) setBit(state, k * kSymbolBits + b);
        }
    }
    // The weapon code can be 0..7 here; refusing 5..7 keeps the kWeaponCode lookup below inside
    // its five entries.
    if (state[kChecksumByte] != checksum(state) || state[kMissionByte] > kLastMission ||
        (state[kDifficultyByte] & 3) == kRefusedDifficulty || state[kWeaponByte] / 32 >= kWeaponCodes) {
        return {};
    }

    ProgressSnapshot snapshot;
    snapshot.loot[Loot::kFlags] = static_cast<std::uint8_t>((state[kWeaponByte] & kOwnershipBits) << kOwnershipShift);
    for (const LootByte& b : kLootBytes) snapshot.loot[b.loot] = state[b.state];
    // Masked again, because a text with a matching checksum can still carry the two high bits that
    // encoding drops.
    snapshot.loot[Loot::kArmour + 1] &= kArmourHighMask;
    snapshot.missionIndex = state[kMissionByte];
    snapshot.difficulty = state[kDifficultyByte] & 3;
    snapshot.weapon = kWeaponCode[state[kWeaponByte] / 32];
    snapshot.valid = true;
    return snapshot;
}

}  // namespace morvath
