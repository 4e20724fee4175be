/*
 * Decides what the player's use action reaches and runs the action linked to it. The nearest panel
 * that passes the facing, height, direction and sight tests wins, and doors are considered only
 * when no panel does. Both paths go through triggerAction, whose refusal reason comes back in
 * `message` and becomes the returned text. hasClearPath supplies the sight test by sampling the
 * grid between two points.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "world/level/kelvarin_logic.h"

namespace morvath {

namespace {

using original::GridCellLayout;
using original::PlayerControlMemory;

constexpr double kPanelReach = 1100;      // a panel must be nearer than this
constexpr double kDoorReach = 1400;
constexpr double kPanelAround = 350;      // nearer than this a panel needs not lie ahead
constexpr double kDoorAround = 400;
// About 57 degrees to either side of the view direction.
constexpr double kAhead = 0.55;           // cosine of the widest angle still counted as ahead
constexpr std::int32_t kPanelHeightReach = 1024;
constexpr double kSightStep = 96;         // sample spacing of hasClearPath

// Turns a fraction of a circle into radians: 1024 of 4096 and 2 of 8 are both a quarter turn.
double radians(double turns, double parts) { return turns * 2 * std::numbers::pi / parts; }

// (dx, dz) lies ahead of a view whose sine and cosine are s and c.
bool ahead(double s, double c, double dx, double dz, double d) {
    // The view direction is (-s, c), so yaw 0 looks along +z and yaw 1024 along -x. The floor of
    // 1.0 avoids dividing by zero when the player stands on the target.
    return (-s * dx + c * dz) / std::max(d, 1.0) > kAhead;
}

}  // namespace

// Splits the line into n + 1 equal parts and tests the n points between the ends. A distance of
// 300 gives n = 3, so samples lie 75 units apart.
bool hasClearPath(PlayerControlMemory mem, int x0, int z0, int x1, int z1) {
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dz = std::int64_t{z1} - z0;
    const auto n = static_cast<std::int64_t>(std::hypot(static_cast<double>(dx), static_cast<double>(dz)) / kSightStep);
    // Under 96 units there is no point between the ends, and the grid is not read.
    if (n + 1 < 2) return true;
    const original::ImageGrid grid(mem);
    const auto column = [&](std::int64_t x) { return (x + grid.originX) >> original::kCellShift; };
    const auto row = [&](std::int64_t z) { return (z + grid.originZ) >> original::kCellShift; };
    const std::int64_t destinationColumn = column(x1);
    const std::int64_t destinationRow = row(z1);
    for (std::int64_t k = 1; k <= n; ++k) {
        const std::int64_t x = x0 + k * dx / (n + 1) + grid.originX;
        const std::int64_t z = z0 + k * dz / (n + 1) + grid.originZ;
        // Leaving the grid counts as blocked. The sign is tested before the conversion to unsigned
        // cell numbers.
        if (x < 0 || z < 0) return false;
        const std::int64_t c = x >> original::kCellShift;
        const std::int64_t r = z >> original::kCellShift;
        if (c >= grid.width || r >= grid.height) return false;
        if (c == destinationColumn && r == destinationRow) continue;
        const std::uint32_t cell = grid.cellAddress(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r));
        if (mem.read8(cell + GridCellLayout::kFlags) & original::kCellBlocked) return false;
        // A floor at or above the ceiling leaves no opening, which a lift can cause by raising its
        // cells' floor.
        if (mem.read8(cell + GridCellLayout::kFloor) >= mem.read8(cell + GridCellLayout::kCeiling)) return false;
    }
    return true;
}

std::wstring KelvarinLogic::use(PlayerControlMemory mem, KelvarinDoors& doors, int x, int y, int z, int yaw) {
    message.clear();
    const double s = std::sin(radians(yaw, 4096));
    const double c = std::cos(radians(yaw, 4096));

    const PanelRecord* best = nullptr;
    double limit = kPanelReach;
    for (const PanelRecord& panel : panels) {
        const double dx = static_cast<double>(panel.x) - x;
        const double dz = static_cast<double>(panel.z) - z;
        const double d = std::hypot(dx, dz);
        if (panel.type != original::object_type::kFloorPanel) {
            // The player must stand in front of the panel's face.
            const double a = radians(panel.facing, 8);
            // The facing vector is (-sin a, cos a) and must not point back towards the player. For
            // facing 0 the player's z may not exceed the panel's.
            if (std::cos(a) * dz - std::sin(a) * dx < 0) continue;
        }
        // The limit shrinks to each accepted panel's distance, so the nearest wins and a tie keeps
        // the earlier one.
        if (!(d < limit)) continue;
        if (std::abs(std::int64_t{panel.height} - y) >= kPanelHeightReach) continue;
        if (!(d < kPanelAround || ahead(s, c, dx, dz, d))) continue;
        if (!hasClearPath(mem, x, z, panel.x, panel.z)) continue;
        best = &panel;
        limit = d;
    }
    if (best) {
        // A spent panel ends the use without text; a door behind it is not tried.
        if (isObjectActivated(mem, best->object)) return {};
        const std::uint32_t action = actionForPanel(mem, best->object);
        if (action == 0) return L"No action linked to this panel";
        if (triggerAction(mem, doors, action, true, kTriggeredByPlayer)) return L"Panel activated";
        return message.empty() ? L"Panel inactive" : message;
    }

    // No panel: the nearest door in front. Doors have no height or sight test.
    std::size_t door = doors.doors.size();
    // `door` holds the door count until one qualifies, and that value means none was found.
    double nearest = kDoorReach;
    for (std::size_t i = 0; i < doors.doors.size(); ++i) {
        const double dx = static_cast<double>(doors.doors[i].x) - x;
        const double dz = static_cast<double>(doors.doors[i].z) - z;
        const double d = std::hypot(dx, dz);
        if (d < nearest && (d < kDoorAround || ahead(s, c, dx, dz, d))) {
            door = i;
            nearest = d;
        }
    }
    if (door == doors.doors.size()) return {};
    // An unlocked door opens directly, without spending a use of an action.
    if (door < doorUnlocked.size() && doorUnlocked[door]) {
        doors.open(door);
        if (soundHook) soundHook(kDoorUseSound);
        return L"Door activated";
    }
    constexpr auto kDoorLastSwitch = static_cast<std::uint8_t>(original::LevelOpcode::kDoorLastSwitch);
    constexpr auto kPanel = static_cast<std::uint8_t>(original::LevelOpcode::kPanel);
    // Action 0 stands for no action, so the search starts at 1. It wants a chain that gives this
    // door its last switch and holds no panel command, since those are run from their panel. The
    // first match settles the result, whether it runs or is refused.
    for (std::uint32_t a = 1; a < actionCount; ++a) {
        if (!actionHasCommand(mem, a, kDoorLastSwitch, static_cast<std::uint32_t>(door)) ||
            actionHasCommand(mem, a, kPanel, kAnyTarget)) {
            continue;
        }
        if (triggerAction(mem, doors, a, true, kTriggeredByPlayer)) {
            if (soundHook) soundHook(kDoorUseSound);
            return L"Door activated";
        }
        return message.empty() ? L"Door locked" : message;
    }
    // Reached when no action can work this door without a panel.
    return L"Activate the linked power or battery panel";
}

}  // namespace morvath
