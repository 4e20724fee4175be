#pragma once
// --password-self-test: the level password of a fixed campaign state, every mission, difficulty
// and weapon through an encode and decode, the checksum, the password screen with its cheat
// codes, and the status panel areas a shot and a hit redraw.

#include <string>
#include <string_view>

#include "checks/harness/check_run.h"
#include "scene/game_modes.h"
#include "scene/menu_command_modes.h"

namespace morvath::checks {

// The console game's password for passwordFixture(): worked out from the password format by
// hand (the unit test shows the working), never produced by our own encoder.
inline constexpr std::wstring_view kFixturePassword = L"TQBGVBFF4ZBVSFBHPBBG5BLDBQQM9F3G";
inline constexpr std::uint32_t kPasswordRoundTrips = 35 * 3 * 5;

// Mission 24, difficulty 1, the autogun selected, all five weapons owned and a carried-loot block
// with a value in every field the password keeps.
ProgressSnapshot passwordFixture();

// The codec's facts: the fixture's password, then every mission, difficulty and weapon decoded
// back through `modes` (the decoder the password screen uses) with the first symbol changed once
// each. Throws the first failed fact's sentence.
void passwordCodecChecks(const MenuCommandModes& modes);

// password_checks.json.
std::string passwordChecksReport();

int passwordSelfTest(CheckRun& run);

}  // namespace morvath::checks
