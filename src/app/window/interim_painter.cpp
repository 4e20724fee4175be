/*
 * Draws a text status screen from the Scene, or the movie alone while one plays. The text is a
 * title, the lines chosen for the current state and a note at the bottom, all scaled with the
 * canvas height.
 */
#include "app/window/interim_painter.h"

#include <algorithm>
#include <string>
#include <vector>

namespace morvath::app {
namespace {

constexpr Rgb kBackground{16, 20, 24};
constexpr Rgb kTitle = Rgb::fromHex(0xE8C060);
constexpr Rgb kText = Rgb::fromHex(0xD8E0E8);
constexpr Rgb kNote = Rgb::fromHex(0x8090A0);

// The order of the tests decides: an open menu wins over the brief, and the brief over play.
std::vector<std::wstring> statusLines(const Scene& scene) {
    const Menu& menu = scene.menu;
    const std::wstring level = scene.mission.name.empty() ? L"the level" : scene.mission.name;
    if (menu.menuOpen && !menu.gameInProgress) return {L"Main menu", L"Enter: play " + level};
    if (menu.menuOpen) return {L"Paused: " + level, L"Escape: back to the game"};
    if (scene.mission.briefShowing != 0) return {L"Mission brief: " + level, L"Enter: start"};
    std::vector<std::wstring> lines = {
        L"Playing " + level,
        L"Health " + std::to_wstring(scene.player.health) + L"   Weapon " + std::to_wstring(scene.weapons.weapon) +
            L"   Position " + std::to_wstring(scene.player.x) + L", " + std::to_wstring(scene.player.z),
        L"Escape: pause",
    };
    if (scene.banner.countdown != 0) lines.push_back(scene.banner.text);
    return lines;
}

}  // namespace

void InterimPainter::drawFrame(Canvas& target) {
    const int width = target.width();
    const int height = target.height();
    if (scene_.moviePlaying) {
        scene_.moviePlayer.draw(target, width, height);
        return;
    }
    target.fillRect(target.bounds(), kBackground);
    const BitmapFont& font = scene_.fontBundleFont;
    // A font with no line height leaves just the background.
    if (font.lineHeight == 0) return;
    // The scale is 1 up to 240 rows and grows from there. At height 720 it is 3, so a font 12 high
    // gives lines (12 + 4) * 3 = 48 pixels apart.
    const double scale = std::max(1.0, height / 240.0);
    const int line = static_cast<int>((font.lineHeight + 4) * scale);
    const int left = static_cast<int>(16 * scale);
    int y = static_cast<int>(16 * scale);
    font.drawLine(target, L"MORVATH: BRENVILLED", left, y, scale * 1.5, kTitle);
    // Two lines down, because the title is drawn at one and a half times the text scale.
    y += line * 2;
    for (const std::wstring& text : statusLines(scene_)) {
        font.drawLine(target, text, left, y, scale, kText);
        y += line;
    }
    font.drawLine(target, L"Interim picture: the frame composer, HUD and menus are not built yet", left,
                  height - line - static_cast<int>(8 * scale), scale * 0.6, kNote);
}

}  // namespace morvath::app
