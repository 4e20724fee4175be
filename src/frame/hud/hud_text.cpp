/*
 * Turns scene state into the text layers that lie over the blended picture. drawHudTexts decides
 * which layers show and in what order, so a later one lands on top where two overlap. The strings
 * for the alarm, status line, banner and assessment are built apart from the drawing and need no
 * canvas. The helpers that draw them derive their text scales from the target's size.
 */
#include "frame/hud/hud_text.h"

#include <algorithm>
#include <cmath>

#include "frame/hud/extermination_line.h"
#include "frame/hud/hud_scale.h"
#include "frame/hud/survival_line.h"
#include "original/enemies/enemy_record.h"
#include "original/player/carried_loot.h"

namespace morvath {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBannerColour = Rgb::fromHex(0x33FF33);
constexpr Rgb kAssessmentPanel{2, 12, 8};

constexpr std::wstring_view kDeveloperHelp =
    L"WASD move   Mouse look / LMB fire   Q / wheel switch   1\u20135 select   E use   B objectives   PgUp/PgDn "
    L"level   R restart   Esc pause";

constexpr std::int32_t kTicksPerSecond = 30;

void drawDeveloperOverlay(Canvas& target, Scene& scene) {
    const int w = target.width();
    const int h = target.height();
    const BitmapFont& font = scene.fontBundleFont;
    // Enabled lighting variants fix the name shown; otherwise it is the level's file name without
    // its extension.
    const std::wstring level = scene.lightingVariants.enabled != 0 ? L"LEVEL 3" : scene.levelPath.stem().wstring();
    font.drawShadowedLine(target, L"MORVATH \u2014 " + level, 12, 10, h / 900.0, kWhite);
    font.drawWrapped(target, kDeveloperHelp, {12, 32, w - 12, 54}, h / 1000.0, kWhite, false);
    font.drawShadowedLine(target, developerStatusLine(scene), 12, h - 28, h / 1000.0, kWhite);
}

void drawAchievementToast(Canvas& target, const Scene& scene) {
    const int w = target.width();
    const int h = target.height();
    scene.fontBundleFont.drawWrapped(target, L"Achievement unlocked   " + scene.menu.achievements.toastText,
                                     {w / 6, h / 18, 5 * w / 6, h / 8}, h / 700.0, kWhite, true);
}

void drawAlarm(Canvas& target, const BitmapFont& font, std::int32_t ticks) {
    const int h = target.height();
    const double scale = h / 600.0;
    font.drawShadowedLine(target, alarmText(ticks), 12, truncToInt(0.13 * h), scale, kWhite);
}

void drawBanner(Canvas& target, const Scene& scene) {
    const int w = target.width();
    const int h = target.height();
    const BannerText banner = bannerText(scene);
    // Multiplying before dividing limits the rounding loss: at height 700, x is 15 * 700 / 240 =
    // 43, whereas dividing first would give 30.
    scene.panelFont.drawShadowedLine(target, banner.shown, 15 * h / 240, 56 * h / 240,
                                     bannerScale(scene.panelFont, banner, w, h), kBannerColour);
}

void drawMissionAssessment(Canvas& target, const Scene& scene) {
    const int w = target.width();
    const int h = target.height();
    // At 1200 × 900 the panel runs from 120, 150 to 1080, 825. The text margins inside it are
    // fixed pixel counts and do not scale.
    const Rect panel{w / 10, h / 6, 9 * w / 10, 11 * h / 12};
    target.fillRect(panel, kAssessmentPanel);
    scene.fontBundleFont.drawWrapped(target, missionAssessmentText(scene.mission),
                                     {panel.left + 20, panel.top + 16, panel.right - 20, panel.bottom}, h / 700.0,
                                     kWhite, false);
}

void drawTeamScore(Canvas& target, const Scene& scene) {
    const double sigma = panelTextScale(target.height());
    scene.panelFont.drawShadowedLine(target, L"TEAM SCORE " + std::to_wstring(scene.coopScore.score), 12, 12, sigma,
                                     Rgb::fromHex(0x50FF60));
}

}  // namespace

std::wstring alarmText(std::int32_t ticks) {
    // Adding 29 rounds a partial second up, and the 64-bit sum cannot overflow. For example 31
    // ticks give 60 / 30 = 2, shown as 0:02, and 1800 ticks give 1:00. A running countdown
    // therefore never reads 0:00.
    const std::int64_t rounded = std::int64_t{ticks} + kTicksPerSecond - 1;
    const std::int64_t minutes = rounded / (60 * kTicksPerSecond);
    const std::int64_t seconds = rounded / kTicksPerSecond % 60;
    return L"ALARM " + std::to_wstring(minutes) + L":" + (seconds < 10 ? L"0" : L"") + std::to_wstring(seconds);
}

std::wstring developerStatusLine(Scene& scene) {
    const original::PlayerControlMemory mem = scene.image();
    const original::CarriedLoot loot(mem);
    const KelvarinWeapons& weapons = scene.weapons;
    std::uint32_t kills = 0;
    std::uint32_t live = 0;
    if (scene.enemies) {
        kills = scene.enemies->enemyKills;
        for (const std::uint32_t enemy : scene.enemies->activeEnemyList()) {
            // The active list can hold records with health below 1, which must not count as live.
            if (original::EnemyRecord(mem, enemy).health() >= 1) ++live;
        }
    }
    // The comparison sends zero, negative and NaN rates to 0, so llround gets none of them.
    const long long fps = scene.frameRate > 0.0 ? std::llround(scene.frameRate) : 0;
    return L"Health " + std::to_wstring(scene.player.health) + L"   Armor " + std::to_wstring(loot.armour()) + L"   " +
           weapons.weaponName() + L" " + std::to_wstring(weapons.rounds) +
           (weapons.reloadTicks != 0 ? L" RELOADING" : L"") + L" / " + std::to_wstring(weapons.spareClips()) +
           L" clips   Batteries " + std::to_wstring(loot.batteries()) + L"   Kills " + std::to_wstring(kills) +
           L"   Live enemies " + std::to_wstring(live) + L"   FPS " + std::to_wstring(fps);
}

BannerText bannerText(const Scene& scene) {
    const std::wstring& text = scene.banner.text;
    const std::vector<PickupMessage>& pending = scene.pickups.messages;
    // Typing applies only while the front pending message carries the same text as the banner. Any
    // other banner is shown whole and measured as it stands.
    if (pending.empty() || pending.front().text != text) return {text, text};
    // A pickup message types itself out, one character a tick; once complete the cursor blinks
    // every four ticks.
    const std::uint32_t n = pending.front().age;
    // The measured text is the full message plus its cursor, the widest form it reaches. The age
    // may pass the text's length, hence the min.
    BannerText typed{text.substr(0, std::min<std::size_t>(n, text.size())), text + L"*"};
    // The cursor is dropped only past the end of the text and while bit 4 of the age is set. For
    // five characters, age 3 shows three and the cursor, ages 6 and 7 hide the cursor, 8 to 11
    // show it and 12 to 15 hide it.
    if (!((n & 4) != 0 && n > text.size())) typed.shown += L'*';
    return typed;
}

double bannerScale(const BitmapFont& font, const BannerText& banner, int width, int height) {
    // The width is measured at scale 1, and the floor of 1 avoids a division by zero for an empty
    // text. At 640 × 480 a text 400 wide gets min(2, 616 / 400) = 1.54.
    const int measured = std::max(1, font.textWidth(banner.measured, 1.0));
    return std::min(height / 240.0, static_cast<double>(width - 24) / measured);
}

std::wstring missionAssessmentText(const Mission& mission) {
    return L"MISSION ASSESSMENT\n\n" + mission.name + L"\n\n" + mission.plainBriefing + L"\n" + mission.objectiveText() +
           L"\nEnter: mission assessment";
}

// The Extermination line and the alarm ignore the broken visor, unlike their neighbours here. The
// last two layers stand outside the photo-mode test, so they show in photo mode too.
void drawHudTexts(Canvas& target, Scene& scene) {
    const bool visor = visorBroken(scene);
    if (!scene.photo.active) {
        if (scene.developerOverlay && !visor) drawDeveloperOverlay(target, scene);
        if (scene.exterminationStage != 0) drawExterminationLine(target, scene);
        if (scene.menu.achievements.toastCountdown != 0 && !visor) drawAchievementToast(target, scene);
        if (!visor) drawSurvivalLine(target, scene);
        if (scene.mission.countdown > 0) drawAlarm(target, scene.fontBundleFont, scene.mission.countdown);
        if (scene.banner.countdown != 0 && !visor) drawBanner(target, scene);
    }
    if (scene.missionPassed) drawMissionAssessment(target, scene);
    if (scene.coopSessionActive && !scene.menu.menuOpen && scene.mission.briefShowing == 0) drawTeamScore(target, scene);
}

}  // namespace morvath
