#pragma once
// The menu painter: every screen of the menu drawn over the whole canvas, as the last layer of a
// frame while the menu is open. It keeps no state: positions, sizes and scales come from the
// canvas's size and the menu on every call (the Survival arena previews are the one cache, kept
// in the menu). The pause screen and the mission-result pages have painters of their own
// (result_pages.h); every other screen has the common frame: backdrop, title, entry rows with
// their highlight, Skull icons, bars and pad hints, the screen's panel, the footer line.

#include <string>
#include <vector>

#include "render/bitmap_font.h"
#include "render/canvas.h"
#include "render/controller_buttons.h"
#include "scene/menu.h"
#include "scene/scene.h"

namespace morvath {

// Paints the menu's current screen over the whole canvas. Values out of their range (a browsed
// achievement past 101, an arena past the last, a field of view outside 50..110, a selected row
// past the list) are drawn as the nearest value in range; the painter itself throws nothing of
// its own, while the font and the models may throw their errors.
void drawMenu(const Menu& menu, Canvas& canvas);
// The same into the top-left width x height pixels of `target`, as the frame composer's menu layer
// takes it: FrameComposer composer(gameFrameLayers(drawMenuLayer)).
void drawMenuLayer(Scene& scene, Canvas& target, int width, int height);

// The sizes an entry row is drawn with, from the row pitch `lineH` and the window's height.
struct MenuRowMetrics {
    double entryScale = 0;  // of the labels
    int iconCell = 0;       // side of a Skull icon's cell
    int iconGap = 0;        // between the icon and its label
    int iconBlock = 0;      // the icon's width with the gap
    int iconTop = 0;        // from the row's top
    int hintTop = 0;        // a controller hint's top, from the row's top
    friend bool operator==(const MenuRowMetrics&, const MenuRowMetrics&) = default;
};
MenuRowMetrics menuRowMetrics(const ScreenId& screen, int lineH, int height);

// The title of a screen of the common frame, upper-cased; "main" has none.
std::wstring menuTitle(const ScreenId& screen);

// The field-of-view bar under the fifth row of "graphics": the whole track and the filled part.
struct FieldOfViewBar {
    Rect track;
    Rect filled;
};
FieldOfViewBar fieldOfViewBar(int width, int top, int lineH, std::uint32_t fov);

// The footer line of the common frame: the status text, else the selected entry's help, else the
// general hint.
std::wstring footerText(const Menu& menu, const std::wstring& helpText);

// The pad hints under the footer of the common frame.
std::vector<ControllerHint> menuHints(const ScreenId& screen);

// The version label in the bottom-right corner of "main": the menu font scaled to a character
// height of max(12, height / 48) pixels.
double versionLabelScale(const BitmapFont& font, int height);

}  // namespace morvath
