/*
 * Draws one pickup by building its model matrix in image memory and passing its graphic and cell
 * to one of three model routines. The early tests return before anything is written. After them
 * the eye-relative position is taken to view space, and only a pickup in range has its rotation,
 * scale and translation loaded. The colour source and geometry state are shared with other
 * drawing, so both are set back at the end whether or not a model was drawn.
 */
#include "original/pickups/pickup_drawing.h"

#include <array>

#include "original/geometry/render_geometry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_record.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using RL = RenderGeometryLayout;

constexpr std::int32_t kNearestDepth = 385;
constexpr std::int32_t kFarthestDepth = 8191;
constexpr std::int32_t kWidestX = 8191;
// Depth 1535 takes the near routine, 1536 to 4095 the middle one, and 4096 up to the farthest
// depth the far one.
constexpr std::int32_t kNearModelBelow = 1536;
constexpr std::int32_t kFarModelFrom = 4096;
constexpr std::uint16_t kTurnPerDraw = 16;

}  // namespace

void drawPickup(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry) {
    const PickupRecordView r(mem, record);
    if (r.graphic() == 0 || r.hidden() || mem.read8(layout::kRenderGate) != 1) return;
    if ((mem.read16(r.cell() + GridCellLayout::kVisibility) & mem.read16(layout::kVisibilityMask)) == 0) return;

    const GeometryHook chain = withNativeRenderGeometry(geometry);
    mem.write32(RL::kModelColourSource, RL::kSpinningModelColours);
    // Weights 4096 and -4096 are 1 and -1 in 4.12 fixed point, giving pickup minus eye; the
    // record's address serves as a vector because x, y and z are its first fields.
    blendVectors(mem, record, layout::kEyePosition, 4096, -4096, RL::kRelativePosition);
    saveGteState(mem);
    viewSpacePosition(mem);

    const std::int32_t viewX = mem.readI32(RL::kViewSpaceX);
    const std::int32_t viewZ = mem.readI32(RL::kViewSpaceZ);
    if (viewZ >= kNearestDepth && viewZ <= kFarthestDepth && viewX <= kWidestX) {
        const std::uint32_t matrix = layout::kRotationMatrix;
        // One matrix buffer is reworked in place, so the order counts: own rotation, view
        // rotation, the kind's scale, then translation.
        rotationFromAngles(mem, record + PickupRecordLayout::kAngles, matrix);
        multiplyMatrices(mem, RL::kViewMatrix, matrix);
        const std::uint32_t entry = PickupPoolLayout::kDrawEntries + PickupPoolLayout::kDrawEntrySize * r.kind();
        scaleMatrix(mem, matrix, {mem.readI32(entry), mem.readI32(entry + 4), mem.readI32(entry + 8)});
        loadGeometryRotation(mem, matrix);
        setMatrixTranslation(mem, matrix, RL::kViewSpaceX);
        loadGeometryTranslation(mem, matrix);
        const std::uint32_t routine = viewZ < kNearModelBelow ? kRoutineDrawModelNear
                                      : viewZ < kFarModelFrom ? kRoutineDrawModel
                                                              : kRoutineDrawModelFar;
        const std::array<std::uint32_t, 2> args{r.graphic(), r.cell()};
        PlayerControlMemory view = mem;
        chain(view, routine, args);
    }
    // A full turn is 4096, so it takes 256 draws; the mask brings 4080 + 16 back to 0.
    r.setAngle(1, static_cast<std::uint16_t>((r.angle(1) + kTurnPerDraw) & 0xFFF));
    mem.write32(RL::kModelColourSource, RL::kPlainModelColours);
    restoreGteState(mem);
}

}  // namespace morvath::original
