// The password check's pure part: its fixed password worked out by hand from the password
// format, and the round trips and checksum over every mission, difficulty and weapon, with
// decoders that get the level or the checksum wrong.

#include "checks/modes/password_check.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "fixtures/error_of.h"
#include "modes/game_mode_commands.h"
#include "modes/level_password.h"

namespace morvath::checks {
namespace {

using testing::errorOf;

// The fixture state's password, worked from the format alone (no encoder involved):
//
// The 20 state bytes, from the fixture's values (mission 24, difficulty 1, autogun selected,
// flags 0x7C, health 123, armour 72, pistol 7 rounds / 2 clips, 12 shells, carbine 88 / 3,
// 15 grenades, fuel 333 = 0x014D, autogun 99 / 4, counter 5):
//   byte  0 health low      123 = 0x7B      byte 10 carbine low     88 = 0x58
//   byte  1 health high       0 = 0x00      byte 11 carbine high     0 = 0x00
//   byte  2 armour low       72 = 0x48      byte 12 fuel low      0x4D
//   byte  3 armour high & 3F  0 = 0x00      byte 13 fuel high     0x01
//   byte  4 autogun rounds   99 = 0x63      byte 14 pistol clips     2 = 0x02
//   byte  5 checksum                        byte 15 carbine clips    3 = 0x03
//   byte  6 difficulty & 3    1 = 0x01      byte 16 mission         24 = 0x18
//   byte  7 pistol rounds     7 = 0x07      byte 17 code 4 (autogun) x 32 + (0x7C >> 2 & 1F)
//   byte  8 shells           12 = 0x0C              = 128 + 31 = 159 = 0x9F
//   byte  9 counter           5 = 0x05      byte 18 grenades        15 = 0x0F
//                                           byte 19 autogun clips    4 = 0x04
// Checksum: 123+0+72+0+99 + 1+7+12+5 + 88+0+77+1+2 + 3+24+159+15+4 = 692; (692 + 25) mod 256 = 205
// = 0xCD.
//
// The 160 bits, five bytes (eight symbols) at a time, cut into 5-bit values:
//   7B 00 48 00 63  01111011 00000000 01001000 00000000 01100011
//                   01111 01100 00000 00100 10000 00000 00011 00011 = 15 12  0  4 16  0  3  3
//   CD 01 07 0C 05  11001101 00000001 00000111 00001100 00000101
//                   11001 10100 00000 10000 01110 00011 00000 00101 = 25 20  0 16 14  3  0  5
//   58 00 4D 01 02  01011000 00000000 01001101 00000001 00000010
//                   01011 00000 00000 00100 11010 00000 01000 00010 = 11  0  0  4 26  0  8  2
//   03 18 9F 0F 04  00000011 00011000 10011111 00001111 00000100
//                   00000 01100 01100 01001 11110 00011 11000 00100 =  0 12 12  9 30  3 24  4
// Through the alphabet BCDFGHJKLMNPQRSTVWXYZ0123456789? (B = 0 ... ? = 31):
constexpr std::array<std::uint8_t, 32> kHandWorkedValues = {15, 12, 0, 4,  16, 0,  3,  3,  25, 20, 0,  16, 14, 3,  0, 5,
                                                            11, 0,  0, 4,  26, 0,  8,  2,  0,  12, 12, 9,  30, 3, 24, 4};
constexpr const wchar_t* kHandWorkedPassword = L"TQBGVBFF" L"4ZBVSFBH" L"PBBG5BLD" L"BQQM9F3G";

TEST(PasswordCheck, ItsFixedPasswordIsTheFormatsOwnWorkedByHand) {
    const std::wstring_view alphabet = L"BCDFGHJKLMNPQRSTVWXYZ0123456789?";
    std::wstring symbols;
    for (const std::uint8_t value : kHandWorkedValues) symbols.push_back(alphabet[value]);
    ASSERT_EQ(symbols, kHandWorkedPassword);

    EXPECT_EQ(kFixturePassword, kHandWorkedPassword);
    EXPECT_EQ(encodePassword(passwordFixture()), kHandWorkedPassword);
}

TEST(PasswordCheck, EveryMissionDifficultyAndWeaponRoundTripsAndAChangedFirstSymbolIsRefused) {
    const ProgressSnapshot fixture = passwordFixture();
    std::uint32_t cases = 0;
    for (std::uint32_t mission = 0; mission < 35; ++mission) {
        for (std::uint32_t difficulty = 0; difficulty < 3; ++difficulty) {
            for (std::uint32_t weapon = 0; weapon < 5; ++weapon) {
                ProgressSnapshot snapshot = fixture;
                snapshot.missionIndex = mission;
                snapshot.difficulty = difficulty;
                snapshot.weapon = weapon;
                std::wstring password = encodePassword(snapshot);
                snapshot.valid = true;
                ASSERT_EQ(decodePassword(password), snapshot) << mission << " " << difficulty << " " << weapon;
                password[0] = password[0] == L'B' ? L'C' : L'B';
                ASSERT_FALSE(decodePassword(password).valid) << mission << " " << difficulty << " " << weapon;
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, kPasswordRoundTrips);
    EXPECT_EQ(errorOf([] { passwordCodecChecks(gameModeCommands()); }), "(no error)");
}

// The game's modes with the decoder a test gives.
class PlantedDecoder final : public MenuCommandModes {
public:
    explicit PlantedDecoder(std::function<ProgressSnapshot(std::wstring_view)> decode) : decode_(std::move(decode)) {}
    void saveOrLoadSlot(Scene&, std::uint32_t, bool) override {}
    void startSelectedMode(Scene&) override {}
    ProgressSnapshot decodePassword(std::wstring_view text) const override { return decode_(text); }
    std::optional<std::filesystem::path> installedLevelForMission(const Scene&, std::string_view) const override {
        return std::nullopt;
    }
    void loadSurvivalArena(Scene&, bool) override {}
    void loadExtermination(Scene&, std::uint32_t) override {}
    void saveMarrowfenSlot(Scene&, std::uint32_t) override {}
    void leaveMode(Scene&) override {}

private:
    std::function<ProgressSnapshot(std::wstring_view)> decode_;
};

TEST(PasswordCheck, CatchesADecoderThatLosesTheLevelALootByteOrTheChecksum) {
    struct Case {
        const char* name;
        std::function<ProgressSnapshot(std::wstring_view)> decode;
        std::string sentence;
    };
    const Case cases[] = {
        {"one mission out on the last mission only",
         [](std::wstring_view text) {
             ProgressSnapshot s = decodePassword(text);
             if (s.valid && s.missionIndex == 34) s.missionIndex = 33;
             return s;
         },
         "Original password did not restore packed state"},
        {"the item counter dropped",
         [](std::wstring_view text) {
             ProgressSnapshot s = decodePassword(text);
             s.loot[28] = 0;
             return s;
         },
         "Original password did not restore packed state"},
        {"no checksum: a corrupted password decodes as the last good one",
         [last = ProgressSnapshot{}](std::wstring_view text) mutable {
             const ProgressSnapshot s = decodePassword(text);
             if (s.valid) last = s;
             return s.valid || text.size() != 32 ? s : last;
         },
         "Password checksum failed to reject corruption"},
    };
    for (const Case& c : cases) {
        const PlantedDecoder modes(c.decode);
        EXPECT_EQ(errorOf([&] { passwordCodecChecks(modes); }), c.sentence) << c.name;
    }
}

TEST(PasswordCheck, ReportIsTheOneLineVerdict) {
    EXPECT_EQ(passwordChecksReport(),
              "{\"status\":\"passed\",\"round_trip_profiles\":525,\"native_ps1_oracle\":true,\"cheat_codes\":5,"
              "\"hud_shot_wiring\":true}");
}

}  // namespace
}  // namespace morvath::checks
