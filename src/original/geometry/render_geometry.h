#pragma once
// The console's geometry transformation state held in the image (`GteState`), the 4.12 matrix
// routines that build and load it, and the projection the model and effect renderers use.
//
// Arithmetic follows the console: products of sign-extended operands in 32-bit two's complement,
// sums wrapping at 32 bits, arithmetic shifts right by 12; i16 results keep the low 16 bits.

#include <array>
#include <cstdint>
#include <span>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// A 32-byte matrix record anywhere in the image.
struct GeometryMatrixLayout {
    static constexpr std::uint32_t kSize = 32;
    static constexpr std::uint32_t kRotation = 0;      // 9 × i16, row by row, 4.12
    static constexpr std::uint32_t kUnused = 18;       // i16
    static constexpr std::uint32_t kTranslation = 20;  // 3 × i32
};

// The geometry state: current rotation and translation (a matrix record), and the copy saved
// around a rotation.
struct GteStateLayout {
    using M = GeometryMatrixLayout;
    static constexpr std::uint32_t kRotation = layout::kGteState + M::kRotation;
    static constexpr std::uint32_t kUnused = layout::kGteState + M::kUnused;  // never copied
    static constexpr std::uint32_t kTranslation = layout::kGteState + M::kTranslation;
    static constexpr std::uint32_t kSavedRotation = layout::kGteSavedState + M::kRotation;
    static constexpr std::uint32_t kSavedTranslation = layout::kGteSavedState + M::kTranslation;
};

// Image words the projection and view-space placement read and write.
struct RenderGeometryLayout {
    static constexpr std::uint32_t kLastCameraPoint = 2335952;     // 3 × i32, the last point projected
    static constexpr std::uint32_t kProjectionDistance = 4156676;  // i32, screen units per unit of depth
    static constexpr std::uint32_t kScreenCentreX = 644556;        // u16
    static constexpr std::uint32_t kScreenCentreY = 644558;        // u16
    static constexpr std::uint32_t kViewMatrix = 658280;           // 9 × i16, 4.12
    static constexpr std::uint32_t kViewSpaceX = 658312;           // i32
    static constexpr std::uint32_t kViewSpaceY = 658316;           // i32
    static constexpr std::uint32_t kViewSpaceZ = 658320;           // i32
    static constexpr std::uint32_t kRelativePosition = 658328;     // 3 × i16, object position - eye
    // The colour table the console's model draws take: the spinning-model one while a pickup or
    // a spinning projectile is drawn, the plain one otherwise.
    static constexpr std::uint32_t kModelColourSource = 2311332;    // u32
    static constexpr std::uint32_t kSpinningModelColours = 2306516;
    static constexpr std::uint32_t kPlainModelColours = 2298324;
};

using Matrix3 = std::array<std::array<std::int16_t, 3>, 3>;
using Vector3i16 = std::array<std::int16_t, 3>;
using Vector3i32 = std::array<std::int32_t, 3>;

// Sine and cosine of a 12-bit angle from the image's sine table (4.12).
std::int16_t sineOf(PlayerControlMemory mem, std::int32_t angle);
std::int16_t cosineOf(PlayerControlMemory mem, std::int32_t angle);

// Copies the current rotation and translation to the saved copy, and back.
void saveGteState(PlayerControlMemory mem);
void restoreGteState(PlayerControlMemory mem);

// The nine rotation elements of the matrix record at `matrix`.
Matrix3 readMatrix(PlayerControlMemory mem, std::uint32_t matrix);
void writeMatrix(PlayerControlMemory mem, std::uint32_t matrix, const Matrix3& m);

// The rotation Rx·Ry·Rz of the i16 angle triple at `angles` (the y angle negated first).
Matrix3 rotationFromAngles(PlayerControlMemory mem, Vector3i16 angles);

// The natives of the six routines; each answers what the routine returns.
std::uint32_t loadGeometryRotation(PlayerControlMemory mem, std::uint32_t matrix);
std::uint32_t loadGeometryTranslation(PlayerControlMemory mem, std::uint32_t matrix);
std::uint32_t scaleMatrix(PlayerControlMemory mem, std::uint32_t matrix, const std::array<std::int32_t, 3>& factors);
std::uint32_t multiplyMatrices(PlayerControlMemory mem, std::uint32_t first, std::uint32_t second);
std::uint32_t rotationFromAngles(PlayerControlMemory mem, std::uint32_t angles, std::uint32_t matrix);
std::uint32_t setMatrixTranslation(PlayerControlMemory mem, std::uint32_t matrix, std::uint32_t vector);

// Transforms `vector` by the current state and projects it. Depth below 32: returns -1 and writes
// neither `screen` nor the flag word. Otherwise writes the screen point, clears the u32 at `flag`
// and returns the depth / 4.
std::int32_t projectPoint(PlayerControlMemory mem, const Vector3i16& vector, std::array<std::int16_t, 2>& screen,
                          std::uint32_t flag);

// out = (c·A + d·B) >> 12 for the i16 vectors at `a` and `b`.
void blendVectors(PlayerControlMemory mem, std::uint32_t a, std::uint32_t b, std::int32_t c, std::int32_t d,
                  std::uint32_t out);

// The view-space position of the relative vector at 658328, written to 658312..658320.
void viewSpacePosition(PlayerControlMemory mem);

// The GeometryHook layer answering the six routine ids above; everything else goes to `next`.
GeometryHook withNativeRenderGeometry(const GeometryHook& next);

}  // namespace morvath::original
