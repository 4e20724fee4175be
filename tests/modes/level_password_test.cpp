/*
 * Checks that a campaign state survives the trip through a 32-symbol password and that malformed
 * passwords are refused. encodePassword and decodePassword are run against each other on random
 * states, while passwordOfState packs raw bytes on its own, so decoder rules can be tested on
 * states the encoder does not produce. The format behind both is 20 bytes, or 160 bits, cut into
 * 32 groups of five bits, with byte 5 a checksum over the other bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cwctype>
#include <random>
#include <string>

#include "modes/level_password.h"
#include "original/player/carried_loot.h"

namespace morvath {
namespace {

using Loot = original::CarriedLootLayout;

// The loot bytes a password keeps; loot[0] keeps its bits 2..6 and the armour's high byte its
// low six bits.
constexpr std::array<std::uint32_t, 16> kKeptBytes = {
    Loot::kHealth,        Loot::kHealth + 1,     Loot::kArmour,          Loot::kArmour + 1,
    Loot::kAutogunRounds, Loot::kPistolRounds,   Loot::kShotgunShells,   Loot::kSeismicCharges,
    Loot::kCarbineRounds, Loot::kCarbineRounds + 1, Loot::kFlamethrowerFuel, Loot::kFlamethrowerFuel + 1,
    Loot::kPistolClips,   Loot::kCarbineClips,   Loot::kGrenades,        Loot::kAutogunClips};

// A random campaign state made only of what a password keeps.
ProgressSnapshot randomKeptState(std::mt19937& random) {
    // Plain modulo on the generator keeps the sequence the same with each standard library, since
    // the output of std::mt19937 is fixed by the standard and that of the distributions is not.
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    ProgressSnapshot s;
    for (const std::uint32_t i : kKeptBytes) s.loot[i] = static_cast<std::uint8_t>(below(256));
    s.loot[Loot::kArmour + 1] &= 0x3F;
    // below(32) gives 0 to 31, and the shift by two puts it in bits 2 to 6: 31 becomes 0x7C.
    s.loot[Loot::kFlags] = static_cast<std::uint8_t>(below(32) << 2);
    s.missionIndex = below(35);
    s.difficulty = below(3);
    s.weapon = below(5);
    // decodePassword marks what it accepts as valid, so the state must carry the mark too for the
    // whole-object comparison to hold.
    s.valid = true;
    return s;
}

// The password of 20 raw state bytes, with the checksum (byte 5) made to fit: the format's bit
// packing written out independently, for states the encoder never makes.
std::wstring passwordOfState(std::array<std::uint8_t, 20> state) {
    // The sum starts at 25, so the all-zero state has checksum 25 and not 0; only the low eight
    // bits are kept in byte 5.
    std::uint32_t sum = 25;
    for (std::size_t i = 0; i < state.size(); ++i) sum += i == 5 ? 0 : state[i];
    state[5] = static_cast<std::uint8_t>(sum);
    std::wstring text;
    for (int k = 0; k < 32; ++k) {
        int value = 0;
        for (int b = 0; b < 5; ++b) {
            const int bit = k * 5 + b;
            // Bits are taken from the top of each byte down, and a symbol may cross a byte border:
            // k = 1 covers bits 5 to 9, the low three of byte 0 and then the top two of byte 1.
            value = value * 2 + ((state[bit / 8] >> (7 - bit % 8)) & 1);
        }
        text.push_back(kPasswordAlphabet[value]);
    }
    return text;
}

// Checksum 25 is 00011001 in bits 40 to 47. Symbol 8 takes 00011, which is 3 and gives F; symbol 9
// takes 001 and two zero bits of byte 6, which is 4 and gives G.
TEST(LevelPassword, TheEmptyStateIsAllFirstSymbolsButTheChecksum) {
    EXPECT_EQ(encodePassword(ProgressSnapshot{}), L"BBBBBBBBFGBBBBBBBBBBBBBBBBBBBBBB");
    const ProgressSnapshot back = decodePassword(L"BBBBBBBBFGBBBBBBBBBBBBBBBBBBBBBB");
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back, (ProgressSnapshot{.valid = true}));
}

TEST(LevelPassword, EncodeThenDecodeGivesEveryRandomCampaignStateBack) {
    std::mt19937 random(20240611);
    for (int n = 0; n < 500; ++n) {
        const ProgressSnapshot state = randomKeptState(random);
        const std::wstring password = encodePassword(state);
        ASSERT_EQ(password.size(), kPasswordLength);
        ASSERT_EQ(password.find_first_not_of(kPasswordAlphabet), std::wstring::npos);
        ASSERT_EQ(decodePassword(password), state) << "state " << n;
    }
}

TEST(LevelPassword, WhatAPasswordDoesNotKeepComesBackAsZeroOrItsLowBits) {
    ProgressSnapshot full;
    full.loot.fill(0xFF);
    full.loot[Loot::kPistolRounds] = 300 & 0xFF;  // 300 rounds: the low byte is 44
    full.loot[Loot::kPistolRounds + 1] = 300 >> 8;
    full.missionIndex = 34;
    full.difficulty = 2;
    full.weapon = 7;  // above 4: encoded as the flamethrower
    const ProgressSnapshot back = decodePassword(encodePassword(full));
    ASSERT_TRUE(back.valid);
    EXPECT_EQ(back.loot[Loot::kPistolRounds], 44);
    EXPECT_EQ(back.loot[Loot::kPistolRounds + 1], 0) << "only the low byte of the rounds";
    EXPECT_EQ(back.loot[Loot::kFlags], 0x7C) << "the five ownership bits";
    EXPECT_EQ(back.loot[Loot::kFlags + 1], 0);
    EXPECT_EQ(back.loot[Loot::kArmour + 1], 0x3F);
    EXPECT_EQ(back.loot[Loot::kBatteries], 0);
    EXPECT_EQ(back.loot[Loot::kIdentityTags], 0);
    EXPECT_EQ(back.loot[Loot::kHypoTimer + 1], 0);
    EXPECT_EQ(back.missionIndex, 34u);
    EXPECT_EQ(back.difficulty, 2u);
    EXPECT_EQ(back.weapon, 4u);
}

TEST(LevelPassword, TypedFormsAndMalformedTexts) {
    ProgressSnapshot state;
    state.loot[Loot::kHealth] = 100;
    state.missionIndex = 12;
    state.weapon = 3;
    const std::wstring password = encodePassword(state);
    const ProgressSnapshot expected = decodePassword(password);
    ASSERT_TRUE(expected.valid);

    std::wstring lower = password;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    std::wstring grouped;
    for (std::size_t i = 0; i < password.size(); ++i) grouped += (i % 4 == 0 && i > 0 ? L"- \t" : L"") + lower.substr(i, 1);

    // Each array sets one byte and leaves the checksum to passwordOfState, so a refusal comes from
    // the field's range and not from the sum.
    std::array<std::uint8_t, 20> highDifficultyBits{};
    highDifficultyBits[6] = 0xF6;  // difficulty 2 with its upper bits set
    std::array<std::uint8_t, 20> difficulty3{};
    difficulty3[6] = 3;
    std::array<std::uint8_t, 20> mission35{};
    mission35[16] = 35;
    // The weapon code is the top three bits of byte 17 and the ownership bits are the low five:
    // 160 is 101 00000, code 5, and 159 is 100 11111, code 4 with all five bits set.
    std::array<std::uint8_t, 20> weaponCode5{};
    weaponCode5[17] = 160;
    std::array<std::uint8_t, 20> weaponCode4{};
    weaponCode4[17] = 159;

    std::wstring changedSymbol = password;
    changedSymbol[0] = changedSymbol[0] == L'B' ? L'C' : L'B';

    struct Case {
        const char* name;
        std::wstring text;
        bool valid;
    } cases[] = {
        {"upper case", password, true},
        {"lower case", lower, true},
        {"groups with hyphens, blanks and tabs", grouped, true},
        {"31 symbols", password.substr(1), false},
        {"33 symbols", password + L"B", false},
        {"a vowel", L"A" + password.substr(1), false},
        {"a symbol outside the ASCII range", L"\u00c9" + password.substr(1), false},
        {"a changed symbol fails the checksum", changedSymbol, false},
        {"nothing", L"", false},
        {"difficulty byte with upper bits", passwordOfState(highDifficultyBits), true},
        {"difficulty 3", passwordOfState(difficulty3), false},
        {"mission index 35", passwordOfState(mission35), false},
        {"weapon code 5", passwordOfState(weaponCode5), false},
        {"weapon code 4 with every ownership bit", passwordOfState(weaponCode4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgressSnapshot decoded = decodePassword(c.text);
        EXPECT_EQ(decoded.valid, c.valid);
    }
    EXPECT_EQ(decodePassword(lower), expected);
    EXPECT_EQ(decodePassword(grouped), expected);
    EXPECT_EQ(decodePassword(passwordOfState(highDifficultyBits)).difficulty, 2u);
    EXPECT_EQ(decodePassword(passwordOfState(weaponCode4)).weapon, 3u) << "code 4 is the autogun";
}

// A symbol spans at most two bytes, and its change moves the byte sum by a low-bit step plus a
// high-bit step that never cancel: the checksum catches every one-symbol change.
TEST(LevelPassword, EveryOneSymbolChangeIsCaughtByTheChecksum) {
    std::mt19937 random(7);
    const std::wstring password = encodePassword(randomKeptState(random));
    int accepted = 0;
    int changes = 0;
    // Symbol 9 shows why the checksum's own bits are covered too: it holds the low three bits of
    // byte 5 and the top two of byte 6, so the sum moves by a multiple of 64 while the stored
    // checksum moves by at most 7, and the two cannot agree.
    for (std::size_t i = 0; i < password.size(); ++i) {
        for (const wchar_t symbol : kPasswordAlphabet) {
            if (symbol == password[i]) continue;
            std::wstring changed = password;
            changed[i] = symbol;
            ++changes;
            if (decodePassword(changed).valid) ++accepted;
        }
    }
    EXPECT_EQ(changes, 32 * 31);
    EXPECT_EQ(accepted, 0) << accepted << " of " << changes << " one-symbol changes still decode";
}

}  // namespace
}  // namespace morvath
