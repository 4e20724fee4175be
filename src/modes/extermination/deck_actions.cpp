/*
 * Carries out what the player does on a loaded Extermination deck by changing the Scene directly.
 * The use key tries the elevator, the access panels, the lying tags and the boarding cell in turn,
 * and the first that applies ends the search. A recovered tag goes through one helper whether it
 * lay open or came out of a container, so its flag, sound and banner stay together. Reviving runs
 * step by step and keeps its progress in the Scene between calls.
 */
#include "modes/extermination/deck_actions.h"

#include <cstdlib>

#include "modes/extermination/deck_files.h"
#include "original/enemies/enemy_record.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_award.h"
#include "original/pickups/pickup_record.h"
#include "world/level/level_map.h"

namespace morvath {

namespace {

constexpr std::uint32_t kMessageTicks = 60;       // the level's own use message
constexpr std::uint32_t kBannerTicks = 90;
constexpr std::uint32_t kElevatorBannerTicks = 150;
constexpr std::uint32_t kReviveBannerTicks = 4;   // renewed every step the use key is held
constexpr std::uint32_t kTransitionTicks = 25;    // the picture comes back from black after a ride

constexpr std::int64_t kElevatorReach = 2;        // cells, in both directions
constexpr std::int64_t kArmsReach = 1;            // cells, counted along the grid
constexpr std::int64_t kTagSearchRadius = 1536;   // world units around a released tag
constexpr std::int64_t kReviveReach = 700;        // world units from the player to a downed Handler
constexpr std::uint32_t kReviveSteps = 45;        // steps of holding use that revive
constexpr std::uint32_t kYawMask = 0xFFF;

constexpr std::uint32_t kDoorOpenedSound = 42;
constexpr std::int32_t kSelectSound = 1;          // the menu's select sound
constexpr std::uint16_t kTagItem = original::pickup_kind::kIdentityTag;

constexpr const wchar_t* kTagRecovered = L"CREW ID TAG RECOVERED";

struct CellXY {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// Splits a row-major cell index into column and row: with a width of 40, cell 83 is column 3, row
// 2. The width must not be 0, as both operations divide by it; useAccessPanel checks that before
// it gets here.
CellXY cellXY(const Scene& scene, std::uint32_t cell) {
    const std::uint32_t width = scene.grid.width;
    return {static_cast<std::int64_t>(cell % width), static_cast<std::int64_t>(cell / width)};
}

// Counts steps along columns and rows, so a diagonal neighbour is 2 steps away and out of arm's
// reach: columns 3 and 4 with rows 5 and 6 give 1 + 1.
std::int64_t stepsBetween(const Scene& scene, std::uint32_t a, std::uint32_t b) {
    const CellXY p = cellXY(scene, a), q = cellXY(scene, b);
    return std::llabs(p.x - q.x) + std::llabs(p.y - q.y);
}

std::uint8_t deckPartOf(const Scene& scene, std::uint32_t cell) {
    return cell < scene.deckParts.size() ? scene.deckParts[cell] : 0;
}

void showBanner(Scene& scene, std::uint32_t ticks, std::wstring text) { scene.banner = {ticks, std::move(text)}; }

void playMenuSelect(Scene& scene) {
    if (scene.audio) scene.audio->playMenuSound(kSelectSound);
}

void recoverTag(Scene& scene, ExterminationTag& tag) {
    tag.recovered = 1;
    playMenuSelect(scene);
    showBanner(scene, kBannerTicks, kTagRecovered);
}

// The level's own use action beside the exit elevator, else the ride. True when the player stood
// there.
bool useElevator(Scene& scene, std::uint32_t here) {
    // Both elevators must be set: with no arrival to ride to, the use key falls through to panels
    // and tags. A cell near the elevator but in another part does not count.
    if (scene.exitElevatorCell < 0 || scene.arrivalElevatorCell < 0 || deckPartOf(scene, here) != kExitPart) {
        return false;
    }
    const CellXY p = cellXY(scene, here);
    const CellXY e = cellXY(scene, static_cast<std::uint32_t>(scene.exitElevatorCell));
    // Each axis is measured on its own, so the reach is a square of 5 by 5 cells around the
    // elevator, corners included; stepsBetween would cut the corners off.
    if (std::llabs(p.x - e.x) > kElevatorReach || std::llabs(p.y - e.y) > kElevatorReach) return false;
    const std::wstring message = scene.logic.use(scene.image(), scene.doors, scene.player.x, scene.player.y,
                                                 scene.player.z, scene.playerYaw);
    if (!message.empty()) {
        showBanner(scene, kMessageTicks, message);
    } else {
        placeAtElevator(scene, true);
    }
    return true;
}

// An access panel within reach opens its door and keeps it open. True when one was in reach.
bool useNearbyPanel(Scene& scene, std::uint32_t here) {
    for (const AccessPanel& panel : scene.accessPanels) {
        if (stepsBetween(scene, panel.cellIndex, here) > kArmsReach) continue;
        if (panel.door < scene.doors.doors.size()) {
            KelvarinDoor& door = scene.doors.doors[panel.door];
            // A door already opening is left alone, so repeated use neither counts it twice in
            // openedCount nor plays the sound again; the banner still shows.
            if (!door.opening) {
                door.opening = 1;
                door.holdTime = 0;  // never closes again
                door.holdCounter = 0;
                ++scene.doors.openedCount;
                if (scene.audio) {
                    scene.audio->playSoundAt(kDoorOpenedSound, static_cast<float>(door.x), static_cast<float>(door.z));
                }
            }
        }
        // The panel's sign and the objective line show the door as unlocked from now on.
        if (panel.door < scene.logic.doorUnlocked.size()) scene.logic.doorUnlocked[panel.door] = true;
        showBanner(scene, kBannerTicks,
                   std::wstring(accessAreaName(scene.exterminationStage, panel.door)) + L" - ACCESS GRANTED");
        return true;
    }
    return false;
}

// An ID tag lying within reach (not one inside a container) is recovered.
bool takeNearbyTag(Scene& scene, std::uint32_t here) {
    for (ExterminationTag& tag : scene.exterminationTags) {
        // Kinds 0..2 lie in the open and 9..11 belong to containers, and sortDeckRecords makes no
        // tag of a kind between, so the last panel kind divides the two groups.
        if (tag.kind > deck_record::kPanelDoor1 || tag.recovered != 0) continue;
        if (stepsBetween(scene, tag.cellIndex, here) > kArmsReach) continue;
        original::givePickup(scene.image(), kTagItem, 1, 0);
        recoverTag(scene, tag);
        return true;
    }
    return false;
}

std::int64_t squared(std::int64_t v) { return v * v; }

}  // namespace

void placeAtElevator(Scene& scene, bool arrival) {
    const std::int32_t cell = arrival ? scene.arrivalElevatorCell : scene.exitElevatorCell;
    if (cell < 0 || scene.grid.width == 0) return;
    const std::uint32_t facing = arrival ? scene.arrivalElevatorFacing : scene.exitElevatorFacing;
    const std::wstring name = arrival ? scene.arrivalElevatorName : scene.exitElevatorName;

    original::PlayerControlMemory mem = scene.image();
    const original::ImageGrid grid(mem);
    const auto index = static_cast<std::uint32_t>(cell);
    const std::uint32_t gridX = (index % grid.width) * original::kCellSize + original::kCellSize / 2;
    const std::uint32_t gridZ = (index / grid.width) * original::kCellSize + original::kCellSize / 2;

    // The player's marker moves with them.
    if (original::GridCell* left = scene.grid.cellAtIndex(scene.player.cellIndex);
        left != nullptr && left->occupant == original::kOccupantPlayer) {
        // The old cell is looked up through player.cellIndex, so this has to come before the index
        // is overwritten; a cell marked for something else keeps its marker.
        left->occupant = 0;
    }
    scene.player.x = static_cast<std::int16_t>(gridX - grid.originX);
    scene.player.z = static_cast<std::int16_t>(gridZ - grid.originZ);
    scene.player.y = scene.grid.floorHeight(gridX, gridZ);
    scene.player.cellIndex = index;
    scene.oldX = scene.player.x;
    scene.oldY = scene.player.y;
    scene.oldZ = scene.player.z;
    scene.playerYaw = startYaw(static_cast<std::uint16_t>(facing)) & static_cast<std::int32_t>(kYawMask);
    scene.playerPitch = 0;
    scene.previousYaw = scene.playerYaw;
    scene.previousPitch = 0;
    scene.playerSpeed.speed = 0;
    scene.throwRequest = false;
    scene.writePlayerToImage();
    if (scene.enemies) scene.enemies->relocateHandlers({scene.player.x, scene.player.y, scene.player.z});

    showBanner(scene, kElevatorBannerTicks, name);
    scene.lastElevatorMessage = name;
    scene.fadeInCounter = kTransitionTicks;
}

bool useAccessPanel(Scene& scene) {
    // Set before the attempts and cleared again only when none applies; a refusal at the gate
    // still counts as a consumed use.
    scene.useConsumed = true;
    const std::uint32_t here = scene.player.cellIndex;
    if (scene.grid.width != 0 &&
        (useElevator(scene, here) || useNearbyPanel(scene, here) || takeNearbyTag(scene, here))) {
        return false;
    }
    if (scene.boardingCell < 0 || here != static_cast<std::uint32_t>(scene.boardingCell)) {
        scene.useConsumed = false;
        return false;
    }
    if (const auto refusal = scene.exterminationGateText()) {
        showBanner(scene, kBannerTicks, *refusal);
        return false;
    }
    scene.exitFadeActive = true;
    scene.exitFadeCounter = 0;
    return true;
}

void recoverNearestTag(Scene& scene) {
    const original::ImageGrid grid(scene.image());
    // The pickup's position plus the origin gives grid units, and shifting those by kCellShift
    // names its cell. A position outside the grid keeps part 0.
    const std::int64_t px = std::int64_t{scene.pickups.lastTakenX} + grid.originX;
    const std::int64_t pz = std::int64_t{scene.pickups.lastTakenZ} + grid.originZ;
    std::uint8_t part = 0;
    if (px >= 0 && pz >= 0 && (px >> original::kCellShift) < grid.width && (pz >> original::kCellShift) < grid.height) {
        part = deckPartOf(scene, static_cast<std::uint32_t>((pz >> original::kCellShift) * grid.width +
                                                            (px >> original::kCellShift)));
    }
    // Squared distance from the centre of the tag's cell to the pickup; it orders the tags just as
    // the real distance would and needs no root.
    const auto distance = [&](const ExterminationTag& tag) {
        const CellXY c = cellXY(scene, tag.cellIndex);
        return squared(c.x * original::kCellSize + original::kCellSize / 2 - px) +
               squared(c.y * original::kCellSize + original::kCellSize / 2 - pz);
    };
    // Looks only at container tags still missing. With equal distances the earlier tag in the list
    // stays, since a later one must be strictly nearer.
    const auto nearest = [&](bool samePart, std::int64_t limit) -> ExterminationTag* {
        ExterminationTag* best = nullptr;
        std::int64_t bestDistance = 0;
        for (ExterminationTag& tag : scene.exterminationTags) {
            if (tag.kind <= deck_record::kPanelDoor1 || tag.recovered != 0) continue;
            if (samePart && deckPartOf(scene, tag.cellIndex) != part) continue;
            const std::int64_t d = distance(tag);
            if (d > limit || (best != nullptr && d >= bestDistance)) continue;
            best = &tag;
            bestDistance = d;
        }
        return best;
    };
    // In the pickup's own part distance has no limit. Elsewhere the limit is squared like the
    // distances, 1536 × 1536 = 2359296. When neither search finds a tag, nothing changes.
    ExterminationTag* tag = nearest(true, INT64_MAX);
    if (tag == nullptr) tag = nearest(false, squared(kTagSearchRadius));
    if (tag != nullptr) recoverTag(scene, *tag);
}

void reviveHandler(Scene& scene) {
    if (scene.useHeld && scene.player.health > 0 && scene.enemies) {
        KelvarinEnemies& enemies = *scene.enemies;
        std::uint32_t number = 0;
        for (const auto& [handler, maximum] : enemies.handlerMaxHealth) {
            // Counted before any test, so a Handler's number on the banner does not depend on who
            // else is down.
            ++number;
            if (enemies.downedHandlers.count(handler) == 0) continue;
            const original::EnemyRecord h(scene.image(), handler);
            if (squared(h.x() - scene.player.x) + squared(h.z() - scene.player.z) > squared(kReviveReach)) continue;
            // Holding on the same Handler adds one step. The first step stores 1, so the revival
            // comes on the 45th step in a row.
            if (handler == scene.reviveTarget) {
                if (++scene.reviveTicks >= kReviveSteps) {
                    enemies.reviveHandler(handler);
                    showBanner(scene, kBannerTicks,
                               L"HANDLER " + std::to_wstring(number) + L" IS BACK ON THEIR FEET");
                    scene.reviveTarget = scene.reviveTicks = 0;
                    return;
                }
            } else {
                scene.reviveTarget = handler;
                scene.reviveTicks = 1;
            }
            // Whole percent, rounded down: step 15 shows 33, and step 44, the last before the
            // revival, shows 97.
            showBanner(scene, kReviveBannerTicks,
                       L"REVIVING HANDLER " + std::to_wstring(number) + L"  " +
                           std::to_wstring(scene.reviveTicks * 100 / kReviveSteps) + L"%");
            return;
        }
    }
    // Reached when use is let go, the player is dead or no downed Handler is in range; the
    // progress is dropped, not paused.
    scene.reviveTarget = scene.reviveTicks = 0;
}

}  // namespace morvath
