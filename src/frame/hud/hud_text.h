#pragma once
// The HUD's text layers, drawn on the target once the sprite layer is blended over it: the
// developer overlay, the Extermination line and squad, the achievement toast, the Survival line,
// the alarm countdown, the banner, the mission-complete panel and the co-op team score. Every
// size follows the frame height; everything is worked out from the Scene each frame.

#include <cstdint>
#include <string>

#include "render/bitmap_font.h"
#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// All of them, in drawing order. In photo mode only the mission-complete panel and the team
// score are drawn.
void drawHudTexts(Canvas& target, Scene& scene);

// --- pieces ---

// "ALARM m:ss" for a countdown of `ticks` (30 a second), partial seconds rounded up.
std::wstring alarmText(std::int32_t ticks);

// The developer overlay's status line: health, armour, weapon and rounds, clips, batteries,
// kills, live enemies and the measured frame rate.
std::wstring developerStatusLine(Scene& scene);

// The banner as it shows now: while the pickup message it carries is being typed, the part typed
// so far and the blinking cursor; `measured` is the text the scale is worked out from, so the
// size holds still while the text types out.
struct BannerText {
    std::wstring shown;
    std::wstring measured;
};
BannerText bannerText(const Scene& scene);
// The banner's scale: height / 240, smaller when the measured text would not fit in width - 24.
double bannerScale(const BitmapFont& font, const BannerText& banner, int width, int height);

// The mission-complete panel's text.
std::wstring missionAssessmentText(const Mission& mission);

}  // namespace morvath
