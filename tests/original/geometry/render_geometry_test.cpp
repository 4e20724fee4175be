/*
 * Runs the native geometry routines against a mapped memory image and compares what they leave
 * there with values worked out by hand. Inputs go to scratch addresses, a routine is called by
 * number through a GeometryHook or directly as a C++ function, and the results are read back from
 * the image. Angles count 4096 to a full turn, and matrix elements are fixed point with 4096
 * standing for 1.0. The fixture's hook has a fallback that records the routine numbers passed on,
 * which tells native handling from forwarding.
 */
#include "original/geometry/render_geometry.h"
#include "original/runtime/routine_ids.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "fixtures/sine_table.h"

namespace morvath::original {
namespace {

using GL = GteStateLayout;
using RL = RenderGeometryLayout;

// The scratch blocks lie 0x100 bytes apart, well clear of the 32 bytes that a matrix with its
// translation takes, so one operand cannot run into the next.
constexpr std::uint32_t kAngles = 0x200000;
constexpr std::uint32_t kMatrix = 0x200100;
constexpr std::uint32_t kOther = 0x200200;
constexpr std::uint32_t kVector = 0x200300;
constexpr std::uint32_t kFlag = 0x200400;

constexpr Matrix3 kIdentity{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}};

class RenderGeometryTest : public ::testing::Test {
protected:
    MappedGameData image;
    // The view is made from image, so image has to stay declared above it: members are initialised
    // in declaration order.
    PlayerControlMemory mem = image.view();
    std::vector<std::uint32_t> forwarded;
    GeometryHook chain = withNativeRenderGeometry(
        [this](PlayerControlMemory&, std::uint32_t routine, std::span<const std::uint32_t>) -> std::uint32_t {
            forwarded.push_back(routine);
            // Differs from the matrix address and the 0 that the native routines answer with, so a
            // forwarded call also fails the checks on return values.
            return 0xABCD;
        });

    // Rotation matrices are built from sines held in the image, so the table must be in place
    // before a test converts angles.
    RenderGeometryTest() { fixtures::writeSineTable(mem); }

    std::uint32_t run(std::uint32_t routine, std::vector<std::uint32_t> args) {
        return chain(mem, routine, args);
    }
    void writeAngles(std::int16_t x, std::int16_t y, std::int16_t z) {
        mem.write16(kAngles, static_cast<std::uint16_t>(x));
        mem.write16(kAngles + 2, static_cast<std::uint16_t>(y));
        mem.write16(kAngles + 4, static_cast<std::uint16_t>(z));
    }
    // Fills the current rotation and translation directly, without going through the load
    // routines, so that projection and save/restore can be tested apart from them.
    void loadState(const Matrix3& m, Vector3i32 t) {
        writeMatrix(mem, GL::kRotation, m);
        for (std::uint32_t i = 0; i < 3; ++i) mem.write32(GL::kTranslation + 4 * i, static_cast<std::uint32_t>(t[i]));
    }
};

// A quarter turn is 1024, which gives sines and cosines of exactly 0 or 4096 in size and so no
// rounding. The last row uses one turn forward, one back and two forward (8192), all of which must
// reduce to angle 0.
TEST_F(RenderGeometryTest, RotationFromAnglesThroughTheLayer) {
    struct Case {
        const char* name;
        std::int16_t x, y, z;
        Matrix3 expected;
    } cases[] = {
        {"no rotation is the identity", 0, 0, 0, kIdentity},
        {"y quarter turn: the stored y angle is negated", 0, 1024, 0, {{{0, 0, 4096}, {0, 4096, 0}, {-4096, 0, 0}}}},
        {"x quarter turn", 1024, 0, 0, {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}}},
        {"z quarter turn", 0, 0, 1024, {{{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}}}},
        {"full turn wraps to the identity", 4096, -4096, 8192, kIdentity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAngles(c.x, c.y, c.z);
        // The nine 16-bit elements end at byte 18 and the translation begins at byte 20. The
        // marker there catches a write that runs on past the rotation.
        mem.write32(kMatrix + 20, 0x11111111);
        EXPECT_EQ(run(kRoutineRotationFromAngles, {kAngles, kMatrix}), kMatrix);
        EXPECT_EQ(readMatrix(mem, kMatrix), c.expected);
        EXPECT_EQ(mem.read32(kMatrix + 20), 0x11111111u) << "translation untouched";
    }
}

// Source and destination are the same matrix, so no element may be overwritten while it is still
// needed. Row 1, column 0 is 4096*0 + 0*4096 = 0; had row 0 already been replaced by {-4096, 0,
// 0}, it would come out as -4096.
TEST_F(RenderGeometryTest, MultiplyingAMatrixByItselfSquaresIt) {
    writeAngles(0, 0, 1024);
    rotationFromAngles(mem, kAngles, kMatrix);
    EXPECT_EQ(run(kRoutineMultiplyMatrices, {kMatrix, kMatrix}), kMatrix);
    EXPECT_EQ(readMatrix(mem, kMatrix), (Matrix3{{{-4096, 0, 0}, {0, -4096, 0}, {0, 0, 4096}}}));
}

// The two turns do not commute, so the result shows the order. First times second puts {0, -4096,
// 0} in the top row; the opposite order would put {0, 0, 4096} there.
TEST_F(RenderGeometryTest, MultiplyWritesFirstTimesSecondIntoSecond) {
    writeMatrix(mem, kMatrix, {{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}});  // x quarter turn
    writeMatrix(mem, kOther, {{{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}}});   // z quarter turn
    run(kRoutineMultiplyMatrices, {kMatrix, kOther});
    EXPECT_EQ(readMatrix(mem, kOther), (Matrix3{{{0, -4096, 0}, {0, 0, -4096}, {4096, 0, 0}}}));
    EXPECT_EQ(readMatrix(mem, kMatrix), (Matrix3{{{4096, 0, 0}, {0, 0, -4096}, {0, 4096, 0}}}));
}

// An element becomes element * factor / 4096, rounded down and cut to 16 bits. With factor 2048,
// -3 gives -1.5 and is stored as -2; with factor 8192, 32767 gives 65534, which reads back as -2
// and is not clamped.
TEST_F(RenderGeometryTest, ScaleMatrixScalesColumnsAndWraps) {
    struct Case {
        const char* name;
        Matrix3 before;
        std::int32_t sx, sy, sz;
        Matrix3 after;
    } cases[] = {
        {"4096 leaves it unchanged", {{{3, -3, 4096}, {1, 2, 3}, {-1, -2, -4096}}}, 4096, 4096, 4096,
         {{{3, -3, 4096}, {1, 2, 3}, {-1, -2, -4096}}}},
        {"2048 halves, rounding toward minus infinity", {{{3, -3, 4096}, {1, -1, 7}, {-1, -2, -4096}}}, 2048, 2048, 2048,
         {{{1, -2, 2048}, {0, -1, 3}, {-1, -1, -2048}}}},
        {"each column has its own factor", {{{4096, 4096, 4096}, {0, 0, 0}, {0, 0, 0}}}, 4096, 8192, -4096,
         {{{4096, 8192, -4096}, {0, 0, 0}, {0, 0, 0}}}},
        {"an overflowing element wraps", {{{32767, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 8192, 0, 0,
         {{{-2, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeMatrix(mem, kMatrix, c.before);
        EXPECT_EQ(run(kRoutineScaleMatrix, {kMatrix, static_cast<std::uint32_t>(c.sx), static_cast<std::uint32_t>(c.sy),
                                            static_cast<std::uint32_t>(c.sz)}),
                  kMatrix);
        EXPECT_EQ(readMatrix(mem, kMatrix), c.after);
    }
}

TEST_F(RenderGeometryTest, LoadsAndTranslationCopyWordsAndAnswerAsTheConsoleDid) {
    writeMatrix(mem, kMatrix, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
    mem.write32(kVector, 100);
    mem.write32(kVector + 4, static_cast<std::uint32_t>(-200));
    mem.write32(kVector + 8, 0x7FFFFFFF);
    // Must come before the translation load below, which takes its words from the matrix and not
    // from kVector.
    EXPECT_EQ(run(kRoutineSetMatrixTranslation, {kMatrix, kVector}), kMatrix);
    EXPECT_EQ(readMatrix(mem, kMatrix), (Matrix3{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}})) << "rotation untouched";
    EXPECT_EQ(run(kRoutineLoadGeometryRotation, {kMatrix}), 0u);
    EXPECT_EQ(run(kRoutineLoadGeometryTranslation, {kMatrix}), 0u);
    EXPECT_EQ(readMatrix(mem, GL::kRotation), (Matrix3{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
    EXPECT_EQ(mem.readI32(GL::kTranslation), 100);
    EXPECT_EQ(mem.readI32(GL::kTranslation + 4), -200);
    EXPECT_EQ(mem.readI32(GL::kTranslation + 8), 0x7FFFFFFF);
    EXPECT_TRUE(forwarded.empty());
}

// Compares the address of the argument data, not just its values: the layer has to hand on the
// caller's span without copying it.
TEST_F(RenderGeometryTest, OtherRoutinesGoToNextWithTheSameArguments) {
    const std::uint32_t args[] = {1, 2, 3};
    const std::uint32_t* seen = nullptr;
    GeometryHook layer = withNativeRenderGeometry(
        [&](PlayerControlMemory&, std::uint32_t, std::span<const std::uint32_t> a) -> std::uint32_t {
            seen = a.data();
            return 77;
        });
    EXPECT_EQ(layer(mem, kRoutineRenderProjectile, args), 77u);
    EXPECT_EQ(seen, args);
    // Wrapping an empty hook is allowed. The exception comes when a routine that the layer does
    // not handle reaches the missing fallback.
    GeometryHook overEmpty = withNativeRenderGeometry(GeometryHook{});
    EXPECT_THROW(overEmpty(mem, kRoutineRenderProjectile, args), std::bad_function_call);
}

// With the identity rotation the depth is point z plus translation z, and the answer is depth / 4:
// 32 gives 8 and 4000 gives 1000. A screen coordinate is centre + coordinate * 256 / depth, so -10
// at depth 100 gives -25.6, cut to -25 where rounding down would give -26.
TEST_F(RenderGeometryTest, ProjectPointNeedsADepthOfAtLeast32) {
    mem.write32(RL::kProjectionDistance, 256);
    mem.write16(RL::kScreenCentreX, 160);
    mem.write16(RL::kScreenCentreY, 120);
    struct Case {
        const char* name;
        Vector3i16 point;
        std::int32_t translationZ;
        std::int32_t result;
        std::array<std::int16_t, 2> screen;  // {-7, -7}: left as it was
    } cases[] = {
        {"depth 31 is too near", {10, 10, 31}, 0, -1, {-7, -7}},
        {"depth 32 answers 8", {0, 0, 32}, 0, 8, {160, 120}},
        {"straight ahead is the centre", {0, 0, 0}, 4000, 1000, {160, 120}},
        {"division truncates toward zero", {-10, 10, 100}, 0, 25, {160 - 25, 120 + 25}},
        {"negative depth is behind the eye", {0, 0, 100}, -200, -1, {-7, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadState(kIdentity, {0, 0, c.translationZ});
        // Starting from all ones separates the two outcomes: a successful projection clears the
        // flag, a rejected one leaves it alone.
        mem.write32(kFlag, 0xFFFFFFFF);
        std::array<std::int16_t, 2> screen{-7, -7};
        EXPECT_EQ(projectPoint(mem, c.point, screen, kFlag), c.result);
        EXPECT_EQ(screen, c.screen);
        EXPECT_EQ(mem.read32(kFlag), c.result < 0 ? 0xFFFFFFFFu : 0u);
        EXPECT_EQ(mem.readI32(RL::kLastCameraPoint + 8), c.point[2] + c.translationZ) << "camera point always stored";
    }
}

TEST_F(RenderGeometryTest, SaveAndRestoreCopyRotationAndTranslationButNotTheUnusedWord) {
    loadState({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}, {-1, 2, -3});
    mem.write16(GL::kUnused, 0x5555);
    saveGteState(mem);
    loadState(kIdentity, {0, 0, 0});
    // Changed between save and restore, so a restore that also copied this halfword would bring
    // back 0x5555.
    mem.write16(GL::kUnused, 0x6666);
    restoreGteState(mem);
    EXPECT_EQ(readMatrix(mem, GL::kRotation), (Matrix3{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
    EXPECT_EQ(mem.readI32(GL::kTranslation), -1);
    EXPECT_EQ(mem.readI32(GL::kTranslation + 8), -3);
    EXPECT_EQ(mem.read16(GL::kUnused), 0x6666);
}

TEST_F(RenderGeometryTest, BlendAndViewSpacePlaceAnObjectRelativeToTheEye) {
    const std::uint32_t object = 0x200500;
    mem.write16(object, 1000);
    mem.write16(object + 2, static_cast<std::uint16_t>(-50));
    mem.write16(object + 4, 300);
    mem.write16(layout::kEyePosition, 400);
    mem.write16(layout::kEyePosition + 2, 50);
    mem.write16(layout::kEyePosition + 4, 900);
    // Weights of 4096 and -4096 mean plus one and minus one, so the blend is object minus eye:
    // 1000 - 400 = 600, -50 - 50 = -100, 300 - 900 = -600.
    blendVectors(mem, object, layout::kEyePosition, 4096, -4096, RL::kRelativePosition);
    EXPECT_EQ(mem.readI16(RL::kRelativePosition), 600);
    EXPECT_EQ(mem.readI16(RL::kRelativePosition + 2), -100);
    EXPECT_EQ(mem.readI16(RL::kRelativePosition + 4), -600);

    writeMatrix(mem, RL::kViewMatrix, {{{0, -4096, 0}, {4096, 0, 0}, {0, 0, 4096}}});
    // Takes the relative position that the blend has just stored, so the order of the two calls
    // matters. The quarter turn about z maps (600, -100, -600) to (100, 600, -600).
    viewSpacePosition(mem);
    EXPECT_EQ(mem.readI32(RL::kViewSpaceX), 100);
    EXPECT_EQ(mem.readI32(RL::kViewSpaceY), 600);
    EXPECT_EQ(mem.readI32(RL::kViewSpaceZ), -600);
}

}  // namespace
}  // namespace morvath::original
