#pragma once
// A centred row of gamepad hints: each hint a button glyph (the PlayStation symbols, Xbox's
// lettered circles, a plus for the direction pad, a rounded box with the button's name for the
// rest) followed by its label. The menus, the photo-mode layer, the replay bar and the mission
// brief draw their pad prompts with it.

#include <cstdint>
#include <vector>

#include "render/bitmap_font.h"
#include "render/canvas.h"
#include "render/controller_buttons.h"

namespace morvath {

// Draws the hints across columns 0..width-1 with their top at y, at `scale` (shrunk together with
// the glyphs and gaps when the row would be wider than width - 16). Returns the row's width.
int drawControllerHints(Canvas& canvas, const BitmapFont& font, const std::vector<ControllerHint>& hints,
                        std::uint8_t family, int width, int y, double scale);

// The advance of one hint's glyph at `scale`: 20 scale for the face buttons and the direction pad,
// else wide enough for the button's name as well.
int hintGlyphWidth(const BitmapFont& font, std::uint32_t code, std::uint8_t family, double scale);

}  // namespace morvath
