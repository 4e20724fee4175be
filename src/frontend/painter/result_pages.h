#pragma once
// The full-screen pages of the menu: the pause screen (the inventory list with the weapon and
// item models, the mission text with the automap, the save or load model) and the mission-result
// pages on the darkened backdrop fitted 4:3 ("results" with its counting bars, "assessment",
// "password").

#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "scene/menu.h"

namespace morvath {

// What a pause row shows in the panel beside the list.
struct PauseRowPanel {
    enum Kind { Weapon, Batteries, Mission, SaveOrLoad, None } kind = None;
    std::uint32_t weapon = 0;      // Weapon: index k (0 pistol, 1 shotgun, 2 carbine, 3 autogun, 4 flamethrower)
    std::uint32_t bigModel = 0;    // pickup model, or the option object on SaveOrLoad
    std::uint32_t smallModel = 0;  // Weapon: the second pickup model
};
PauseRowPanel pauseRowPanel(std::uint32_t row);

// The two lines under a weapon's models: "Selected", "Available" or "Not available", and its
// ammunition with its clips when it has any.
struct PauseWeaponText {
    std::wstring state;
    std::wstring ammunition;
    friend bool operator==(const PauseWeaponText&, const PauseWeaponText&) = default;
};
PauseWeaponText pauseWeaponText(const Menu& menu, std::uint32_t weapon);

// A centred line of "password" or "assessment", at its row of the 320 x 240 page.
struct PageLine {
    std::wstring text;
    int designY = 0;
    Rgb colour;
    friend bool operator==(const PageLine&, const PageLine&) = default;
};
std::vector<PageLine> passwordPageLines(const Menu& menu, const std::vector<std::wstring>& entries);
std::vector<PageLine> assessmentPageLines(const Menu& menu, const std::vector<std::wstring>& entries);

void drawPausePage(const Menu& menu, Canvas& canvas, const std::vector<std::wstring>& entries,
                   const std::wstring& helpText);

// "results", "assessment" and "password".
void drawResultPage(const Menu& menu, Canvas& canvas, const std::vector<std::wstring>& entries,
                    const std::wstring& helpText);

// A "results" row's value as shown `elapsedMs` after the page opened: counting up for 1.5 s after
// the rows before it, whole once revealed or after 4.5 s.
std::uint32_t shownResult(std::uint32_t value, std::uint32_t row, std::uint64_t elapsedMs, bool revealed);
// How many of the 40 bars a shown value lights.
std::uint32_t litResultBars(std::uint32_t shown);
// Bar i's colour when lit: red through yellow to green.
Rgb resultBarColour(std::uint32_t bar);

// The footer line of the full-screen pages and of the common frame, for a window of width x
// height: it moves up over the pad's hint row when the pad is in use and no status text shows,
// and is smaller while the pad is in use.
struct FooterPlacement {
    Rect rect;
    double scale = 0;
    friend bool operator==(const FooterPlacement&, const FooterPlacement&) = default;
};
FooterPlacement footerPlacement(int width, int height, bool padInputActive, bool statusShown);
// Draws `text` there, white and centred.
void drawFooter(const Menu& menu, Canvas& canvas, const std::wstring& text, int width, int height);

}  // namespace morvath
