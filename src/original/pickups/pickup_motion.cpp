#include "original/pickups/pickup_motion.h"

#include <cstdlib>

#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"

namespace morvath::original {
namespace {

constexpr std::uint8_t kMovesPickups = 0x01;             // render gate bit
constexpr std::uint32_t kNoTouchFlags = 0x80060;         // player state flags that forbid taking
constexpr std::uint32_t kNoTouchUnderModeRules = 0x08;   // ... and this one under the mode rules
constexpr std::uint8_t kLastTestedShape = 19;            // shapes up to here get the height tests
constexpr std::uint8_t kBlockedShapeLast = 44;           // 20..44 never let a pickup in
constexpr std::uint8_t kLastPassableOccupant = 19;
constexpr std::int32_t kStepLimit = 256;
constexpr std::int32_t kHeadroom = 128;
constexpr std::int16_t kGravity = 4;
constexpr std::int16_t kBounceLoss = 8;
constexpr std::int16_t kLeastBounce = 4;

bool modeRules(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }

// Whether a pickup at height y, standing on a floor of height `from`, may step to grid position
// (x, z). Outside the grid is blocked, as the level grid treats it.
bool stepAllowed(PlayerControlMemory mem, const ImageGrid& g, std::uint32_t x, std::uint32_t z, std::int16_t y,
                 std::int16_t from) {
    const std::uint32_t column = x >> kCellShift;
    const std::uint32_t row = z >> kCellShift;
    if (column >= g.width || row >= g.height) return false;
    const GridCell cell = readGridCell(mem, g.cellAddress(column, row));
    if (cell.face == 0 || (cell.type > kLastTestedShape && cell.type <= kBlockedShapeLast) ||
        cell.occupant > kLastPassableOccupant) {
        return false;
    }
    if (cell.type > kLastTestedShape) return true;  // 45 and above: no height tests
    const auto rise = static_cast<std::int16_t>(cellFloorHeight(cell, x & kInCellMask, z & kInCellMask) - from);
    if (std::abs(std::int32_t{rise}) > kStepLimit) return false;
    return !(cell.type == cell_type::kClosingCeiling && cell.ceilingHeight() < std::int32_t{y} + kHeadroom);
}

// One axis pass: the candidate coordinate, moved back to the edge of the blocking cell when the
// step is refused. The console moves a candidate once for each failed test, so one that fails
// both the floor and the ceiling test lands a whole cell further back (possibly inside a wall,
// where no one can reach the pickup again); the edge is the same whichever tests fail.
std::uint32_t passCandidate(PlayerControlMemory mem, const ImageGrid& g, std::uint32_t x, std::uint32_t z, int axis,
                            std::int16_t velocity, std::int16_t y, std::int16_t from) {
    std::uint32_t& c = axis == 0 ? x : z;
    c += static_cast<std::uint32_t>(std::int32_t{velocity});
    if (stepAllowed(mem, g, x, z, y, from)) return c;
    return (c & ~kInCellMask) + (velocity >= 0 ? 0xFFFFFFFFu : kCellSize);
}

}  // namespace

void movePickup(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    if ((mem.read8(layout::kRenderGate) & kMovesPickups) == 0) return;
    if (modeRules(mem) && mem.read8(layout::kNonCampaignModeCompanion) == 0) return;

    const PickupRecordView r(mem, record);
    const ImageGrid g(mem);
    const std::int16_t from = pickupSurfaceHeight(mem, g.gridX(r.x()), g.gridZ(r.z()), false);
    bool moved = false;
    if (const std::int16_t vx = r.velocityX(); vx != 0) {
        const std::uint32_t c = passCandidate(mem, g, g.gridX(r.x()), g.gridZ(r.z()), 0, vx, r.y(), from);
        r.setX(static_cast<std::int16_t>(c - g.originX));
        moved = true;
    }
    if (const std::int16_t vz = r.velocityZ(); vz != 0) {
        const std::uint32_t c = passCandidate(mem, g, g.gridX(r.x()), g.gridZ(r.z()), 1, vz, r.y(), from);
        r.setZ(static_cast<std::int16_t>(c - g.originZ));
        moved = true;
    }

    const std::uint32_t gx = g.gridX(r.x());
    const std::uint32_t gz = g.gridZ(r.z());
    const auto rest =
        static_cast<std::int16_t>(pickupSurfaceHeight(mem, gx, gz, false) + pickupKindHeight(mem, r.kind()));
    const std::uint32_t cell = g.cellAddress(gx >> kCellShift, gz >> kCellShift);
    const std::uint32_t index = pickupRecordIndex(mem, record);
    PlayerControlMemory view = mem;

    if (const std::int16_t vy = r.velocityY(); vy != 0) {
        const auto y = static_cast<std::int16_t>(r.y() + vy);
        r.setY(y);
        if (y < rest) {  // landing
            r.setY(rest);
            const auto bounce = static_cast<std::int16_t>(r.bounce() - kBounceLoss);
            r.setBounce(bounce);
            r.setVelocityY(bounce >= kLeastBounce ? bounce : 0);
            r.setVelocityX(0);
            r.setVelocityZ(0);
        } else {
            // A vertical speed of exactly 4 skips 0: a pickup in flight never hangs still.
            r.setVelocityY(vy == kGravity ? std::int16_t{-2} : static_cast<std::int16_t>(vy - kGravity));
        }
        r.setCell(cell);
        hooks(view, kRoutineModePickupPlaced, index, record, 0);
    }
    if (r.velocityY() == 0) {
        r.setY(rest);
        r.setCell(cell);
        if (moved) hooks(view, kRoutineModePickupPlaced, index, record, 0);
    }
}

bool playerTouchesPickup(PlayerControlMemory mem, std::uint32_t record) {
    const std::uint32_t flags = mem.read32(layout::kPlayerStateFlags);
    if ((flags & kNoTouchFlags) != 0) return false;
    if ((flags & kNoTouchUnderModeRules) != 0 && modeRules(mem)) return false;
    const PickupRecordView r(mem, record);
    if (r.hidden()) return false;
    const std::uint8_t kind = r.kind();
    if (kind <= pickup_kind::kAutogun && modeRules(mem) &&
        (CarriedLoot(mem).flags() & (CarriedLootLayout::kOwnsPistol << kind)) != 0) {
        return false;
    }
    const auto near = [](std::int16_t a, std::int16_t b, std::uint16_t reach) {
        return static_cast<std::uint16_t>(std::abs(std::int32_t{a} - b)) < reach;
    };
    return near(r.x(), mem.readI16(layout::kPlayerPosition), 768) &&
           near(r.y(), mem.readI16(layout::kPlayerPosition + 2), 1024) &&
           near(r.z(), mem.readI16(layout::kPlayerPosition + 4), 768);
}

}  // namespace morvath::original
