#pragma once
// The program's key codes: the Windows virtual-key numbers, which the settings file stores for
// the key bindings and the game compares everywhere. The mouse buttons have codes of their own
// in the same space (1 left, 2 right, 4 middle). Every window backend reports keys in these codes.

#include <cstdint>

namespace morvath::plat::vk {

inline constexpr std::uint32_t kLeftButton = 1;
inline constexpr std::uint32_t kRightButton = 2;
inline constexpr std::uint32_t kMiddleButton = 4;
inline constexpr std::uint32_t kBackspace = 8;
inline constexpr std::uint32_t kTab = 9;
inline constexpr std::uint32_t kEnter = 13;
inline constexpr std::uint32_t kShift = 16;
inline constexpr std::uint32_t kControl = 17;
inline constexpr std::uint32_t kAlt = 18;
inline constexpr std::uint32_t kEscape = 27;
inline constexpr std::uint32_t kSpace = 32;
inline constexpr std::uint32_t kPageUp = 33;
inline constexpr std::uint32_t kPageDown = 34;
inline constexpr std::uint32_t kLeft = 37;
inline constexpr std::uint32_t kUp = 38;
inline constexpr std::uint32_t kRight = 39;
inline constexpr std::uint32_t kDown = 40;
inline constexpr std::uint32_t kPrintScreen = 44;
inline constexpr std::uint32_t k0 = 48;  // '0'..'9' are 48..57
inline constexpr std::uint32_t kA = 65;  // 'A'..'Z' are 65..90
inline constexpr std::uint32_t kF1 = 112;  // F1..F12 are 112..123
inline constexpr std::uint32_t kSemicolon = 0xBA;
inline constexpr std::uint32_t kEquals = 0xBB;
inline constexpr std::uint32_t kComma = 0xBC;
inline constexpr std::uint32_t kMinus = 0xBD;
inline constexpr std::uint32_t kPeriod = 0xBE;
inline constexpr std::uint32_t kSlash = 0xBF;
inline constexpr std::uint32_t kBackquote = 0xC0;
inline constexpr std::uint32_t kLeftBracket = 0xDB;
inline constexpr std::uint32_t kBackslash = 0xDC;
inline constexpr std::uint32_t kRightBracket = 0xDD;
inline constexpr std::uint32_t kQuote = 0xDE;

constexpr std::uint32_t digit(unsigned d) { return k0 + d; }
constexpr std::uint32_t letter(char upper) { return static_cast<std::uint32_t>(upper); }
constexpr std::uint32_t function(unsigned n) { return kF1 + n - 1; }  // function(10) is F10

}  // namespace morvath::plat::vk
