/*
 * Keeps 3×3 fixed-point matrices, vectors and one current transform as plain words in the image,
 * and does integer arithmetic on them in which 4096 stands for 1.0. A matrix is built from angles,
 * scaled, multiplied and given a translation in its own record, then its rotation and translation
 * are loaded separately into the current state. projectPoint reads only that state, so both loads
 * must come before it. viewSpacePosition goes round the state and uses the view matrix directly.
 * withNativeRenderGeometry exposes six of these operations by routine id.
 */
#include "original/geometry/render_geometry.h"

#include "original/image/image_layout.h"

namespace morvath::original {
namespace {

using GL = GteStateLayout;
using ML = GeometryMatrixLayout;
using RL = RenderGeometryLayout;

// withNativeRenderGeometry answers these ids; args are the routine's argument words.
struct GeometryEntry {
    std::uint32_t routine;
    // A plain function pointer, so the table's lambdas can't capture; they reach the image only
    // through their first parameter.
    std::uint32_t (*native)(PlayerControlMemory, std::span<const std::uint32_t>);
};
// The lambdas index the argument words without checking their count, so a caller must pass as many
// as the routine takes, four for kRoutineScaleMatrix.
constexpr GeometryEntry kGeometryTable[] = {
    {kRoutineLoadGeometryRotation, [](PlayerControlMemory m, std::span<const std::uint32_t> a) { return loadGeometryRotation(m, a[0]); }},
    {kRoutineLoadGeometryTranslation, [](PlayerControlMemory m, std::span<const std::uint32_t> a) { return loadGeometryTranslation(m, a[0]); }},
    {kRoutineScaleMatrix, [](PlayerControlMemory m, std::span<const std::uint32_t> a) {
         // The factors arrive as unsigned words and are reinterpreted as signed, so a negative
         // scale survives.
         return scaleMatrix(m, a[0], {static_cast<std::int32_t>(a[1]), static_cast<std::int32_t>(a[2]),
                                      static_cast<std::int32_t>(a[3])});
     }},
    {kRoutineMultiplyMatrices, [](PlayerControlMemory m, std::span<const std::uint32_t> a) { return multiplyMatrices(m, a[0], a[1]); }},
    {kRoutineRotationFromAngles, [](PlayerControlMemory m, std::span<const std::uint32_t> a) { return rotationFromAngles(m, a[0], a[1]); }},
    {kRoutineSetMatrixTranslation, [](PlayerControlMemory m, std::span<const std::uint32_t> a) { return setMatrixTranslation(m, a[0], a[1]); }},
};

// Two's-complement wrap of a wide intermediate to 32 bits, then the arithmetic shift by 12.
constexpr std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
// The shift rounds towards minus infinity: 4096 · 4096 gives 4096, but a product of -1 gives -1,
// not 0.
constexpr std::int32_t fx(std::int64_t v) { return wrap32(v) >> 12; }
constexpr std::int16_t low16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Row times column vector, without translation. A product of two i16 values always fits 32 bits,
// but three added together may not, so the sum wraps inside fx. The result stays 32 bits wide.
Vector3i32 rotate(const Matrix3& m, const Vector3i16& v) {
    Vector3i32 out{};
    for (int r = 0; r < 3; ++r) {
        const std::int64_t sum = wrap32(static_cast<std::int64_t>(m[r][0]) * v[0]) +
                                 static_cast<std::int64_t>(wrap32(static_cast<std::int64_t>(m[r][1]) * v[1])) +
                                 wrap32(static_cast<std::int64_t>(m[r][2]) * v[2]);
        out[r] = fx(sum);
    }
    return out;
}

Vector3i16 readVector16(PlayerControlMemory mem, std::uint32_t at) {
    return {mem.readI16(at), mem.readI16(at + 2), mem.readI16(at + 4)};
}

}  // namespace

std::int16_t sineOf(PlayerControlMemory mem, std::int32_t angle) {
    // The unsigned mask folds any angle into one turn of 4096 steps, negative ones too: -1 reads
    // entry 4095.
    return mem.readI16(layout::kSineTable + 2 * (static_cast<std::uint32_t>(angle) & 4095));
}

std::int16_t cosineOf(PlayerControlMemory mem, std::int32_t angle) {
    // Cosine is the sine a quarter turn ahead, 1024 steps of 4096, wrapped by the same mask.
    return mem.readI16(layout::kSineTable + 2 * ((static_cast<std::uint32_t>(angle) + 1024) & 4095));
}

// There is a single saved copy, so a second save before the restore overwrites the first.
void saveGteState(PlayerControlMemory mem) {
    for (std::uint32_t i = 0; i < 9; ++i) mem.write16(GL::kSavedRotation + 2 * i, mem.read16(GL::kRotation + 2 * i));
    // Six halfwords cover the three i32 translation words.
    for (std::uint32_t i = 0; i < 6; ++i) {
        mem.write16(GL::kSavedTranslation + 2 * i, mem.read16(GL::kTranslation + 2 * i));
    }
}

void restoreGteState(PlayerControlMemory mem) {
    for (std::uint32_t i = 0; i < 9; ++i) mem.write16(GL::kRotation + 2 * i, mem.read16(GL::kSavedRotation + 2 * i));
    for (std::uint32_t i = 0; i < 6; ++i) {
        mem.write16(GL::kTranslation + 2 * i, mem.read16(GL::kSavedTranslation + 2 * i));
    }
}

Matrix3 readMatrix(PlayerControlMemory mem, std::uint32_t matrix) {
    Matrix3 m{};
    for (std::uint32_t r = 0; r < 3; ++r) {
        for (std::uint32_t c = 0; c < 3; ++c) m[r][c] = mem.readI16(matrix + ML::kRotation + 2 * (3 * r + c));
    }
    return m;
}

// Touches only the nine elements; a translation held in the same record stays as it was.
void writeMatrix(PlayerControlMemory mem, std::uint32_t matrix, const Matrix3& m) {
    for (std::uint32_t r = 0; r < 3; ++r) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            mem.write16(matrix + ML::kRotation + 2 * (3 * r + c), static_cast<std::uint16_t>(m[r][c]));
        }
    }
}

Matrix3 rotationFromAngles(PlayerControlMemory mem, Vector3i16 angles) {
    const std::int32_t ax = angles[0];
    const std::int32_t ay = static_cast<std::int16_t>(-angles[1]);  // the y angle is negated, in 16 bits
    const std::int32_t az = angles[2];
    const std::int64_t sx = sineOf(mem, ax), cx = cosineOf(mem, ax);
    const std::int64_t sy = sineOf(mem, ay), cy = cosineOf(mem, ay);
    const std::int64_t sz = sineOf(mem, az), cz = cosineOf(mem, az);
    // The shared products are cut to 4.12 and 16 bits before they are multiplied again. Folding
    // them into the later expressions would change the rounding and so the low bits of the result.
    const std::int64_t t1 = low16(fx(sx * sy));
    const std::int64_t t2 = low16(fx(cx * sy));
    Matrix3 m{};
    m[0][0] = low16(fx(cy * cz));
    m[0][1] = low16(fx(-(cy * sz)));
    m[0][2] = low16(static_cast<std::int32_t>(-sy));
    m[1][0] = low16(fx(wrap32(cx * sz) - static_cast<std::int64_t>(wrap32(cz * t1))));
    m[1][1] = low16(fx(wrap32(cx * cz) + static_cast<std::int64_t>(wrap32(sz * t1))));
    m[1][2] = low16(fx(-(sx * cy)));
    m[2][0] = low16(fx(wrap32(cz * t2) + static_cast<std::int64_t>(wrap32(sx * sz))));
    m[2][1] = low16(fx(wrap32(sx * cz) - static_cast<std::int64_t>(wrap32(sz * t2))));
    m[2][2] = low16(fx(cx * cy));
    return m;
}

std::uint32_t loadGeometryRotation(PlayerControlMemory mem, std::uint32_t matrix) {
    // The state's rotation address can be passed as a record address only because a record's
    // rotation lies at offset 0.
    writeMatrix(mem, GL::kRotation, readMatrix(mem, matrix));
    return 0;
}

std::uint32_t loadGeometryTranslation(PlayerControlMemory mem, std::uint32_t matrix) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        mem.write32(GL::kTranslation + 4 * i, mem.read32(matrix + ML::kTranslation + 4 * i));
    }
    return 0;
}

std::uint32_t scaleMatrix(PlayerControlMemory mem, std::uint32_t matrix, const std::array<std::int32_t, 3>& factors) {
    Matrix3 m = readMatrix(mem, matrix);
    for (auto& row : m) {
        // Factor c scales column c, so the scaling acts on a vector before the rotation does. A
        // factor of 2048 turns 4096 into 2048; results beyond i16 wrap, so 4096 by 32768 becomes
        // -32768.
        for (int c = 0; c < 3; ++c) row[c] = low16(fx(static_cast<std::int64_t>(row[c]) * factors[c]));
    }
    writeMatrix(mem, matrix, m);
    return matrix;
}

// Stores first · second over the rotation of `second`, whose translation is kept.
std::uint32_t multiplyMatrices(PlayerControlMemory mem, std::uint32_t first, std::uint32_t second) {
    const Matrix3 a = readMatrix(mem, first);  // both read before writing: first may equal second
    const Matrix3 b = readMatrix(mem, second);
    Matrix3 out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            std::int64_t sum = 0;
            for (int k = 0; k < 3; ++k) sum += wrap32(static_cast<std::int64_t>(a[r][k]) * b[k][c]);
            out[r][c] = low16(fx(sum));
        }
    }
    writeMatrix(mem, second, out);
    return second;
}

std::uint32_t rotationFromAngles(PlayerControlMemory mem, std::uint32_t angles, std::uint32_t matrix) {
    // The angles are read in full before the matrix is written, so the two may overlap.
    writeMatrix(mem, matrix, rotationFromAngles(mem, readVector16(mem, angles)));
    return matrix;
}

std::uint32_t setMatrixTranslation(PlayerControlMemory mem, std::uint32_t matrix, std::uint32_t vector) {
    for (std::uint32_t i = 0; i < 3; ++i) mem.write32(matrix + ML::kTranslation + 4 * i, mem.read32(vector + 4 * i));
    return matrix;
}

std::int32_t projectPoint(PlayerControlMemory mem, const Vector3i16& vector, std::array<std::int16_t, 2>& screen,
                          std::uint32_t flag) {
    const Vector3i32 r = rotate(readMatrix(mem, GL::kRotation), vector);
    Vector3i32 p{};
    for (std::uint32_t i = 0; i < 3; ++i) {
        p[i] = wrap32(static_cast<std::int64_t>(r[i]) + mem.readI32(GL::kTranslation + 4 * i));
        // The camera point is stored before the depth test, so it changes even when the projection
        // is refused.
        mem.write32(RL::kLastCameraPoint + 4 * i, static_cast<std::uint32_t>(p[i]));
    }
    // Also keeps zero and negative depths out of the divisions below.
    if (p[2] < 32) return -1;
    const std::int64_t distance = mem.readI32(RL::kProjectionDistance);
    // Division truncates towards zero. With distance 512, x 100, depth 400 and centre 160: 51200 /
    // 400 + 160 = 288.
    const std::int32_t sx = wrap32(distance * p[0]) / p[2] + mem.read16(RL::kScreenCentreX);
    const std::int32_t sy = wrap32(distance * p[1]) / p[2] + mem.read16(RL::kScreenCentreY);
    // Coordinates outside i16 wrap; they are not clamped.
    screen = {low16(sx), low16(sy)};
    mem.write32(flag, 0);
    // At least 8 here, since the depth is 32 or more, so a result can't be confused with -1.
    return p[2] >> 2;
}

void blendVectors(PlayerControlMemory mem, std::uint32_t a, std::uint32_t b, std::int32_t c, std::int32_t d,
                  std::uint32_t out) {
    // Both vectors are copied first, so `out` may be `a` or `b`. Weights of 2048 each average
    // them: 100 and 300 give 200.
    const Vector3i16 va = readVector16(mem, a);
    const Vector3i16 vb = readVector16(mem, b);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::int64_t sum = wrap32(static_cast<std::int64_t>(c) * va[i]) +
                                 static_cast<std::int64_t>(wrap32(static_cast<std::int64_t>(d) * vb[i]));
        mem.write16(out + 2 * i, static_cast<std::uint16_t>(fx(sum)));
    }
}

void viewSpacePosition(PlayerControlMemory mem) {
    // No translation is added, because the vector is already relative to the eye.
    const Vector3i32 v = rotate(readMatrix(mem, RL::kViewMatrix), readVector16(mem, RL::kRelativePosition));
    mem.write32(RL::kViewSpaceX, static_cast<std::uint32_t>(v[0]));
    mem.write32(RL::kViewSpaceY, static_cast<std::uint32_t>(v[1]));
    mem.write32(RL::kViewSpaceZ, static_cast<std::uint32_t>(v[2]));
}

GeometryHook withNativeRenderGeometry(const GeometryHook& next) {
    // `next` is captured by value, so the returned hook doesn't depend on the lifetime of the
    // caller's reference.
    return [next](PlayerControlMemory& mem, std::uint32_t routine, std::span<const std::uint32_t> args) -> std::uint32_t {
        for (const GeometryEntry& entry : kGeometryTable) {
            if (entry.routine == routine) return entry.native(mem, args);
        }
        return next(mem, routine, args);
    };
}

}  // namespace morvath::original
