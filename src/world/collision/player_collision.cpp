/*
 * Answers whether a step from one point to another is stopped by a prop or by the arena's spans,
 * and maps prop types to model ids. Both tests follow the whole segment in x and z, so a long step
 * cannot jump over an obstacle. Both also let through a step that starts inside the blocked area.
 * Nothing is stored between calls.
 */
#include "world/collision/player_collision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvath {

namespace {

constexpr double kFootprintMargin = 128.0;
constexpr double kPropHeightBand = 1024.0;
constexpr double kStillAxis = 1e-8;
constexpr double kRowDepth = 128.0;

// The part [entry, exit] of t in [0, 1] during which start + t × change lies in [low, high];
// entry > exit when there is none.
struct Slab {
    double entry;
    double exit;
};

// From 0 by 10 against [4, 6] gives {0.4, 0.6}; against [20, 30] it gives {2, 1}, which is empty.
Slab slab(double start, double change, double low, double high) {
    // The change is too small to divide by: the axis either holds for the whole step or rules it
    // out.
    if (std::abs(change) < kStillAxis) {
        return start > low && start < high ? Slab{0.0, 1.0} : Slab{1.0, 0.0};
    }
    double t1 = (low - start) / change;
    double t2 = (high - start) / change;
    if (t1 > t2) std::swap(t1, t2);
    return {std::max(t1, 0.0), std::min(t2, 1.0)};
}

}  // namespace

std::uint32_t propModelId(std::uint32_t propType, bool alternateModels) {
    std::uint32_t id = 9;
    switch (propType) {
        case 22: id = 13; break;
        case 24: id = 5; break;
        case 26: id = 17; break;
        case 28:
        case 30: id = 9; break;
        case kTurningPropType: id = 40; break;
        default: break;
    }
    // Type 22 gives 13, or 29 with alternate models; the turning prop stays 40.
    if (alternateModels && propType != kTurningPropType) id += 16;
    return id;
}

bool propFootprintBlocks(const PropEntry& prop, const PropBounds& b, CollisionPoint from, CollisionPoint to) {
    // Only the height at the end of the step counts: with to.y = 0, a prop spanning 1000..1500 can
    // block, one starting at 1024 cannot.
    if (b.minB + prop.baseHeight >= to.y + kPropHeightBand || b.maxB + prop.baseHeight <= to.y) return false;

    // Each direction step is an eighth of a turn; direction 4 gives angle 0, where local and world
    // axes agree.
    const double phi = prop.direction * std::numbers::pi * -0.25 + std::numbers::pi;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    auto local = [&](CollisionPoint p) {
        const double dx = p.x - prop.x;
        const double dz = p.z - prop.z;
        return std::pair{dx * c - dz * s, dx * s + dz * c};
    };
    const double lowU = b.minA - kFootprintMargin, highU = b.maxA + kFootprintMargin;
    const double lowV = b.minC - kFootprintMargin, highV = b.maxC + kFootprintMargin;
    const auto [u0, v0] = local(from);
    const auto [u1, v1] = local(to);

    // A player already inside can always walk out.
    if (u0 > lowU && u0 < highU && v0 > lowV && v0 < highV) return false;

    const Slab su = slab(u0, u1 - u0, lowU, highU);
    const Slab sv = slab(v0, v1 - v0, lowV, highV);
    // Both axes must be within bounds at the same moment of the step.
    return std::max(su.entry, sv.entry) <= std::min(su.exit, sv.exit);
}

bool crossesArenaSpan(const ArenaSpans& spans, CollisionPoint from, CollisionPoint to) {
    if (spans.rows.empty()) return false;
    const auto rowCount = static_cast<std::int64_t>(spans.rows.size());
    // Rounding down puts z = -1 in row -1, not row 0.
    auto rowOf = [&](double z) { return static_cast<std::int64_t>(std::floor(z / kRowDepth)) - spans.firstRow; };

    const std::int64_t startRow = rowOf(from.z);
    if (startRow >= 0 && startRow < rowCount) {
        const auto [minX, maxX] = spans.rows[static_cast<std::size_t>(startRow)];
        if (minX <= from.x && from.x <= maxX) return false;  // starting inside: free to leave
    }

    const std::int64_t first = std::max<std::int64_t>(rowOf(std::min(from.z, to.z)), 0);
    const std::int64_t last = std::min<std::int64_t>(rowOf(std::max(from.z, to.z)), rowCount - 1);
    for (std::int64_t row = first; row <= last; ++row) {
        // These values cover the whole step when z does not change; min and max below order the x
        // ends. Otherwise they become the part within this row: z from 0 to 256 spends t 0..0.5 in
        // the row starting at 0.
        double t1 = 1.0, t2 = 0.0;
        if (from.z != to.z) {
            const double m = static_cast<double>(spans.firstRow + row) * kRowDepth;
            t1 = (m - from.z) / (to.z - from.z);
            t2 = (m + kRowDepth - from.z) / (to.z - from.z);
            if (t1 > t2) std::swap(t1, t2);
            t1 = std::clamp(t1, 0.0, 1.0);
            t2 = std::clamp(t2, 0.0, 1.0);
        }
        const double x1 = from.x + (to.x - from.x) * t1;
        const double x2 = from.x + (to.x - from.x) * t2;
        const auto [minX, maxX] = spans.rows[static_cast<std::size_t>(row)];
        if (std::max(x1, x2) >= minX && std::min(x1, x2) <= maxX) return true;
    }
    return false;
}

}  // namespace morvath
