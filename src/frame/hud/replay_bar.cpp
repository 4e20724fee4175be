/*
 * Draws the prompt along the bottom of a running replay, as button hints while the pad is in use
 * and otherwise as one line of keyboard text. Both forms swap pause for resume according to the
 * replay's paused flag.
 */
#include "frame/hud/replay_bar.h"

#include "render/controller_hints.h"

namespace morvath {

namespace {

constexpr Rgb kWhite{255, 255, 255};

}  // namespace

std::wstring replayBarText(bool paused) {
    return paused ? L"REPLAY PAUSED   Space: resume   P: photo mode   Esc: exit"
                  : L"REPLAY   Space: pause   P: photo mode   Esc: exit";
}

void drawReplayBar(Canvas& target, const Scene& scene) {
    // Photo mode puts its own hints at the bottom, so the two never overlap.
    if (!scene.replayPlayingBack || scene.photo.active || scene.photo.capturing) return;
    const int w = target.width();
    const int h = target.height();
    const bool paused = scene.replayFile.paused;
    if (scene.menu.padInputActive) {
        drawControllerHints(target, scene.menu.menuFont,
                            {{PadButtonCode::South, paused ? L"Resume" : L"Pause"},
                             {PadButtonCode::West, L"Photo mode"},
                             {PadButtonCode::East, L"Exit"}},
                            scene.menu.padFamily, w, h - 40, h / 700.0);
        return;
    }
    scene.fontBundleFont.drawWrapped(target, replayBarText(paused), {12, h - 48, w - 12, h - 10}, h / 700.0, kWhite,
                                     true);
}

}  // namespace morvath
