#pragma once
// The mission-brief screen that stands in for the game frame while a level's briefing is shown:
// the briefing still over the whole frame, two headings, the briefing typed out one character
// every 25 ms with its highlighted words and a blinking cursor, and the footer that says whether
// Enter reveals the rest or continues.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// The whole screen at clock time `nowMs` (the clock the brief's start tick was taken from).
void drawMissionBrief(Canvas& target, const Scene& scene, std::uint64_t nowMs);

// The briefing's characters that take typing time: code units of 33 and above.
std::size_t briefVisibleCharacters(std::wstring_view text);
// How many of them show at `nowMs`: all once the player revealed them, else one per 25 ms since
// the brief started.
std::size_t briefRevealedCharacters(const Scene& scene, std::uint64_t nowMs);

}  // namespace morvath
