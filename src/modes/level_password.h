#pragma once
// The level password: the console game's own format. Twenty bytes of campaign state, one of them
// a checksum, written as 32 symbols of a 32-letter alphabet with no vowels. It keeps the weapons
// owned, health, armour, the low bytes of the ammunition counts, the pistol, carbine and autogun
// clips, grenades, flamethrower fuel, the item counter, the mission, the difficulty and the
// selected weapon; everything else of the carried loot comes back as 0.

#include <string>
#include <string_view>

#include "scene/game_modes.h"

namespace morvath {

// Symbol values 0..31 in order.
inline constexpr std::wstring_view kPasswordAlphabet = L"BCDFGHJKLMNPQRSTVWXYZ0123456789?";
inline constexpr std::size_t kPasswordLength = 32;

// The 32 symbols of `snapshot` (its `valid` flag is ignored). Fields wider than their byte keep
// their low byte; a weapon above 4 is encoded as 4.
std::wstring encodePassword(const ProgressSnapshot& snapshot);

// White space and "-" are dropped and ASCII letters upper-cased; the rest must be 32 alphabet
// symbols with a matching checksum, a mission index <= 34, a difficulty other than 3 and a
// weapon code <= 4. Never throws: anything else gives `valid` false.
ProgressSnapshot decodePassword(std::wstring_view text);

}  // namespace morvath
