/*
 * Works out one line of guidance from the state of the deck and draws it with the squad's health
 * rows beneath. The objective starts from the Queen or the creature count, then later checks
 * overwrite it: missing ID tags, the elevator, an access panel and finally the living Queen. A tag
 * within reach appends its hint instead. Nothing is kept between frames, so the order of these
 * checks alone decides which text wins.
 */
#include "frame/hud/extermination_line.h"

#include <algorithm>
#include <cstdlib>

#include "frame/hud/hud_scale.h"
#include "enemies/weapons/weapon_table.h"
#include "original/enemies/enemy_record.h"

namespace morvath {

namespace {

constexpr std::uint32_t kQueenLevel = 4;
constexpr std::uint32_t kLairEntryLevel = 3;
constexpr std::uint32_t kArrivalPart = 1;
constexpr std::uint32_t kExitPart = 2;
constexpr std::int32_t kElevatorReach = 2;  // cells, in both axes
constexpr std::uint32_t kCrateTag = 9;      // kinds 9 and up lie inside a container
constexpr std::uint32_t kLockerTag = 1;
constexpr std::uint32_t kBoxTag = 0;

constexpr Rgb kObjectiveColour = Rgb::fromHex(0x50FF60);
constexpr Rgb kDownColour = Rgb::fromHex(0xFF6040);
constexpr Rgb kBarColour{80, 255, 96};
constexpr Rgb kBlack{0, 0, 0};

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct DeckPosition {
    std::uint32_t width = 0;
    Cell player;
    std::uint8_t part = 0;

    // Cells are numbered row by row: with width 64, index 130 is x 2, y 2. The width must not be 0
    // here, which exterminationObjective ensures through `placed`.
    Cell cellOf(std::uint32_t index) const {
        return {static_cast<std::int32_t>(index % width), static_cast<std::int32_t>(index / width)};
    }
    // The two axis distances are added, so the player's own cell and its four edge neighbours
    // count, while a diagonal neighbour is at distance 2 and does not.
    bool withinOneStep(std::uint32_t index) const {
        const Cell c = cellOf(index);
        return std::abs(c.x - player.x) + std::abs(c.y - player.y) <= 1;
    }
};

// An index past the end of the table gives part 0 instead of an out-of-range read.
std::uint8_t deckPart(const Scene& scene, std::uint32_t cell) {
    return cell < scene.deckParts.size() ? scene.deckParts[cell] : 0;
}

// Containers are tested first: kind 9 is a crate and 10 upwards a locker to shoot open. Kinds 2 to
// 8 fall through to the plain pick-up hint.
std::wstring tagHint(std::uint32_t kind) {
    if (kind >= kCrateTag) {
        return kind == kCrateTag ? L"   ID TAG INSIDE: SHOOT THE CRATE OPEN" : L"   ID TAG INSIDE: SHOOT THE LOCKER OPEN";
    }
    if (kind == kLockerTag) return L"   USE: SEARCH LOCKER";
    if (kind == kBoxTag) return L"   USE: SEARCH BOX";
    return L"   USE: TAKE TAG";
}

void drawSquad(Canvas& target, Scene& scene, double sigma) {
    if (!scene.enemies) return;
    const KelvarinEnemies& enemies = *scene.enemies;
    const BitmapFont& font = scene.panelFont;
    const int barWidth = truncToInt(120 * sigma);
    const int barTop = truncToInt(12 * sigma);
    const int barHeight = truncToInt(3 * sigma);
    int i = 0;
    for (const auto& [member, maximum] : enemies.handlerMaxHealth) {
        // The row pitch is truncated before it is multiplied, which keeps the rows evenly spaced:
        // sigma 1.4 gives 75, 105, 135.
        const int y = truncToInt(54 * sigma) + i * truncToInt(22 * sigma);
        const bool down = enemies.downedHandlers.count(member) != 0;
        // The clamp shows negative health as 0 and keeps the bar from running past its black
        // background.
        const std::int64_t health =
            std::clamp<std::int64_t>(original::EnemyRecord(scene.image(), member).health(), 0, maximum);
        const std::wstring text = L"HANDLER " + std::to_wstring(i + 1) + L"   " +
                                  (down ? std::wstring(L"DOWN - HOLD USE TO REVIVE")
                                        : std::to_wstring(health) + L" / " + std::to_wstring(maximum));
        font.drawShadowedLine(target, text, 20, y, sigma, down ? kDownColour : kObjectiveColour);
        const Rect bar{20, y + barTop, 20 + barWidth, y + barTop + barHeight};
        target.fillRect(bar, kBlack);
        // Multiplying first keeps the fraction: 45 of 60 on a 120 pixel bar fills 45 * 120 / 60 =
        // 90 pixels. A maximum of 0 would divide by zero, so that bar stays black.
        if (maximum != 0) target.fillRect({20, bar.top, 20 + static_cast<int>(health * barWidth / maximum), bar.bottom}, kBarColour);
        ++i;
    }
}

}  // namespace

std::wstring exterminationObjective(Scene& scene) {
    const std::uint32_t level = scene.exterminationStage;
    std::wstring text;
    if (level == kQueenLevel) {
        text = scene.weapons.ownsWeapon(kAutogun) ? L"KILL THE QUEEN" : L"TAKE THE AUTOGUN - THEN KILL THE QUEEN";
    } else if (const std::uint32_t left = scene.deckCreaturesLeft(); left == 0) {
        text = level == kLairEntryLevel ? L"DECK CLEAR - THE EXIT ELEVATOR TO THE QUEEN'S LAIR"
                                        : L"DECK CLEAR - TO THE EXIT ELEVATOR";
    } else {
        text = L"CREATURES LEFT   " + std::to_wstring(left);
    }

    DeckPosition deck;
    deck.width = scene.grid.width;
    const bool placed = deck.width != 0;
    if (placed) {
        deck.player = deck.cellOf(scene.player.cellIndex);
        deck.part = deckPart(scene, scene.player.cellIndex);
    }

    const auto& tags = scene.exterminationTags;
    // The tag count takes the place of the creature text only while some tag on the deck is
    // missing, wherever it lies.
    if (std::any_of(tags.begin(), tags.end(), [](const ExterminationTag& t) { return t.recovered == 0; })) {
        std::uint32_t here = 0;
        std::uint32_t recovered = 0;
        for (const ExterminationTag& tag : tags) {
            if (deckPart(scene, tag.cellIndex) != deck.part) continue;
            ++here;
            if (tag.recovered != 0) ++recovered;
        }
        // Reached when this part is done but another still has a missing tag. Requiring `here > 0`
        // keeps an arrival part without tags from announcing a recovery.
        if (here > 0 && deck.part == kArrivalPart && recovered == here) {
            text = L"AREA TAGS RECOVERED - ON TO THE ELEVATOR";
        } else {
            text = L"CREW ID TAGS   " + std::to_wstring(recovered) + L" / " + std::to_wstring(here);
            if (scene.exitElevatorCell >= 0) text += L"  (THIS AREA)";
        }
    }
    if (!placed) return text;

    if (deck.part == kExitPart && scene.exitElevatorCell >= 0) {
        const Cell elevator = deck.cellOf(static_cast<std::uint32_t>(scene.exitElevatorCell));
        // Each axis is tested on its own, so the reach is a 5 × 5 square of cells around the
        // elevator, corners included.
        if (std::abs(elevator.x - deck.player.x) <= kElevatorReach && std::abs(elevator.y - deck.player.y) <= kElevatorReach) {
            text = L"FACE THE ELEVATOR WALL, USE: BACK TO " + scene.exitElevatorName;
        }
    }
    for (const AccessPanel& panel : scene.accessPanels) {
        if (!deck.withinOneStep(panel.cellIndex)) continue;
        // The door's unlocked flag, the one the panel's sign shows.
        const auto& unlockedDoors = scene.logic.doorUnlocked;
        // A door number beyond the flag list counts as locked.
        const bool unlocked = panel.door < unlockedDoors.size() && unlockedDoors[panel.door];
        text = std::wstring(unlocked ? L"ACCESS GRANTED: " : L"USE: OPEN ") + std::wstring(accessAreaName(level, panel.door));
        break;
    }
    for (const ExterminationTag& tag : tags) {
        // Only the first missing tag within reach, in list order, adds its hint, and it may follow
        // an access panel's text.
        if (tag.recovered != 0 || !deck.withinOneStep(tag.cellIndex)) continue;
        text += tagHint(tag.kind);
        break;
    }
    // This check stands last so that it also replaces any hint appended above. Record 0 is ruled
    // out before the health is read.
    if (scene.queenRecord != 0 && original::EnemyRecord(scene.image(), scene.queenRecord).health() >= 1) {
        text = L"DEFEAT THE QUEEN";
    }
    return text;
}

void drawExterminationLine(Canvas& target, Scene& scene) {
    const double sigma = panelTextScale(target.height());
    drawSquad(target, scene, sigma);
    const std::wstring text = exterminationObjective(scene);
    // The line stays at y 30 at every size. Sigma is at least 1, so the squad rows start at 54 or
    // lower down the picture.
    scene.panelFont.drawShadowedLine(target, text, 20, 30, sigma, kObjectiveColour);
}

}  // namespace morvath
