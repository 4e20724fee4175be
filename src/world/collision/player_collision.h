#pragma once
// Obstacles the level grid does not hold: the props of an Extermination stage (a model's box,
// turned to the prop's direction) and the throne shape of a Survival arena (x spans per row of
// 128 z units). The Scene runs these tests on every player step.

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace morvath {

struct CollisionPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// An entry of the Extermination prop list.
struct PropEntry {
    std::uint32_t objectIndex = 0;
    std::uint32_t propType = 0;
    std::uint32_t direction = 0;  // 0..7, eighths of a turn
    std::uint32_t cellAddress = 0;
    std::int32_t x = 0;
    std::int32_t baseHeight = 0;
    std::int32_t z = 0;
};

// The throne shape: {min x, max x} per row of 128 z units from `firstRow`; an empty row holds
// {1e20, -1e20}.
struct ArenaSpans {
    std::int32_t firstRow = 0;
    std::vector<std::pair<double, double>> rows;
};

// A model's extent after the prop's own turn and scale: a and c span the ground footprint,
// b the height.
struct PropBounds {
    double minA = 1e20, maxA = -1e20;
    double minB = 1e20, maxB = -1e20;
    double minC = 1e20, maxC = -1e20;
};

inline constexpr std::uint32_t kTurningPropType = 32;  // turns with its object; full size

// The prop model a prop type draws with.
std::uint32_t propModelId(std::uint32_t propType, bool alternateModels);

// Bounds of the model's vertices (anything with x, y, z) turned by theta radians in the x-y
// plane and scaled.
template <typename Vertices>
PropBounds propBounds(const Vertices& vertices, double theta, double scale);

// Whether the straight move from -> to enters the prop's footprint within its height band.
// `from.y` is not used.
bool propFootprintBlocks(const PropEntry& prop, const PropBounds& bounds, CollisionPoint from, CollisionPoint to);

// Whether the move from -> to crosses into the throne shape. `y` is not used.
bool crossesArenaSpan(const ArenaSpans& spans, CollisionPoint from, CollisionPoint to);

}  // namespace morvath

#include <cmath>

namespace morvath {

template <typename Vertices>
PropBounds propBounds(const Vertices& vertices, double theta, double scale) {
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    PropBounds b;
    for (const auto& v : vertices) {
        const double a = (v.x * c - v.y * s) * scale;
        const double h = (v.x * s + v.y * c) * scale;
        const double g = v.z * scale;
        b.minA = std::min(b.minA, a), b.maxA = std::max(b.maxA, a);
        b.minB = std::min(b.minB, h), b.maxB = std::max(b.maxB, h);
        b.minC = std::min(b.minC, g), b.maxC = std::max(b.maxC, g);
    }
    return b;
}

}  // namespace morvath
