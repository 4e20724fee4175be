#pragma once
// What every menu screen lists: its entries (labels) in row order, built afresh from the menu's
// state each time they are needed, and the names the labels are made of. An entry is only its
// label; what a row does is the input code's business.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/menu.h"

namespace morvath {

inline constexpr std::array<const wchar_t*, 3> kDifficultyNames = {L"Acid Reign", L"Raging Terror", L"Bloodbath"};
inline constexpr std::array<const wchar_t*, 3> kArenaNames = {L"Colony Hive", L"Foundry Lair", L"Derelict Lair"};
inline constexpr std::array<const wchar_t*, 3> kCoopModeLabels = {L"Mode: Campaign", L"Mode: Classic Survival",
                                                                  L"Mode: Dirov'i Ravoder!"};
inline constexpr std::array<const wchar_t*, 3> kDisplayModeLabels = {
    L"Display: Windowed", L"Display: Borderless fullscreen", L"Display: Fullscreen"};
inline constexpr std::array<const wchar_t*, 9> kResolutionNames = {
    L"1280 x 800",  L"1280 x 720",  L"1600 x 900",  L"1920 x 1080",      L"2560 x 1440",
    L"2560 x 1600", L"3200 x 1800", L"3440 x 1440", L"3840 x 2160 (4K)"};
inline constexpr std::array<const wchar_t*, 4> kGraphicsApiNames = {L"DirectX 11", L"DirectX 12", L"Vulkan",
                                                                    L"Software"};
inline constexpr std::array<const wchar_t*, 6> kAspectNames = {L"Auto", L"4:3", L"16:9", L"16:10", L"21:9", L"32:9"};
inline constexpr std::array<const wchar_t*, KeyAction::Count> kKeyActionNames = {
    L"Forward", L"Backward",   L"Strafe left", L"Strafe right", L"Fire", L"Use", L"Next weapon",
    L"Objectives", L"Restart", L"Sprint",      L"Grenade / secondary fire"};
inline constexpr std::array<const wchar_t*, PadAction::Count> kPadActionNames = {
    L"Fire",   L"Grenade / secondary fire", L"Use", L"Next weapon", L"Previous weapon",
    L"Sprint", L"Objectives",               L"Auto mapper", L"Pause"};

// The name at `index`; an index past the table (a field some caller set out of range) shows the
// table's last name rather than reading past it.
template <std::size_t N>
const wchar_t* nameAt(const std::array<const wchar_t*, N>& names, std::uint32_t index) {
    return names[index < N ? index : N - 1];
}

// The entries of the menu's current screen, in row order. A screen no one knows shows "Back".
std::vector<std::wstring> entries(const Menu& menu);

// "scoring-skulls" and "fun-skulls".
bool isSkullScreen(const ScreenId& screen);
// The Skull indices, ascending, that a Skull screen lists: the fun Skulls on "fun-skulls", the
// scoring Skulls on any other screen.
std::vector<std::uint32_t> skullsForScreen(const ScreenId& screen);

}  // namespace morvath
