/*
 * Checks when and how a pickup's model is drawn: which draw routine its depth picks, the matrix
 * and translation in force during the draw, and the state left afterwards. drawPickup gets the
 * fixture's geometry hook, which copies the geometry state into draws at the moment of the call,
 * because that state is put back before drawPickup returns. The last test reaches the same code
 * through withPickupScene, together with population and the placement reset.
 */
#include "original/pickups/pickup_scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "fixtures/pickup_yard.h"
#include "fixtures/sine_table.h"
#include "original/geometry/render_geometry.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_drawing.h"
#include "original/pickups/pickup_record.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using fixtures::PickupYard;
using GL = GteStateLayout;
using RL = RenderGeometryLayout;
using PL = PickupPoolLayout;

// 4096 stands for 1.0 in these matrices, so as a view matrix this leaves directions and lengths as
// they are.
constexpr Matrix3 kIdentity{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}};

// What the geometry hook saw of one model draw.
struct Draw {
    std::uint32_t routine;
    std::vector<std::uint32_t> args;
    Matrix3 rotation;
    Vector3i32 translation;
    std::uint32_t colourSource;
    bool operator==(const Draw&) const = default;
};

// A TEST_F body belongs to a derived class, and C++ would not let it reach protected members
// through a PickupSceneTest reference, as the setUp rows do.
class PickupSceneTest : public ::testing::Test {
public:  // the table rows below set the fixture up
    PickupYard yard;
    PlayerControlMemory mem = yard.mem;
    std::vector<Draw> draws;
    GeometryHook geometry = [this](PlayerControlMemory& m, std::uint32_t routine,
                                   std::span<const std::uint32_t> args) -> std::uint32_t {
        Vector3i32 t{};
        for (std::uint32_t i = 0; i < 3; ++i) t[i] = m.readI32(GL::kTranslation + 4 * i);
        draws.push_back({routine, {args.begin(), args.end()}, readMatrix(m, GL::kRotation), t,
                         m.read32(RL::kModelColourSource)});
        return 0;
    };
    std::uint32_t pickup = yard.place({.kind = 9, .column = 4, .row = 4});

    // Leaves the pickup drawable, so that a test need only change the one thing it checks.
    PickupSceneTest() {
        fixtures::writeSineTable(mem);
        writeMatrix(mem, RL::kViewMatrix, kIdentity);
        mem.write16(layout::kVisibilityMask, 0xFFFF);
        // The entry of kind 9 starts with three scale words, here 1, 1/2 and 1/4: all different,
        // so that a mixed-up axis shows in the drawn matrix.
        const std::uint32_t entry = PL::kDrawEntries + PL::kDrawEntrySize * 9;
        mem.write32(entry, 4096);
        mem.write32(entry + 4, 2048);
        mem.write32(entry + 8, 1024);
        record().setGraphic(0xBEEF);
        place(0, 0, 1000);
    }
    PickupRecordView record() const { return {mem, pickup}; }
    // The pickup at this position; the eye stays at the origin and looks along +z.
    void place(std::int16_t x, std::int16_t y, std::int16_t z) const {
        record().setX(x);
        record().setY(y);
        record().setZ(z);
    }
    void draw() { drawPickup(mem, pickup, geometry); }
};

TEST_F(PickupSceneTest, TheModelDrawIsChosenByDepthAndThePickupTurnsEitherWay) {
    // The rows test each limit on both sides: near from 385 to 1535, middle from 1536 to 4095, far
    // from 4096 to 8191. The side limit holds for positive view x only.
    struct Case {
        const char* name;
        std::int16_t x, z;
        std::uint32_t routine;  // 0: nothing drawn
    } cases[] = {
        {"view z 384 is too near", 0, 384, 0},
        {"385 draws the near model", 0, 385, kRoutineDrawModelNear},
        {"1535 still near", 0, 1535, kRoutineDrawModelNear},
        {"1536 the middle model", 0, 1536, kRoutineDrawModel},
        {"4095 still the middle one", 0, 4095, kRoutineDrawModel},
        {"4096 the far model", 0, 4096, kRoutineDrawModelFar},
        {"8191 the last depth", 0, 8191, kRoutineDrawModelFar},
        {"8192 too far", 0, 8192, 0},
        {"view x 8191", 8191, 2000, kRoutineDrawModel},
        {"view x 8192 is off to the side", 8192, 2000, 0},
        {"any negative view x", -9000, 2000, kRoutineDrawModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draws.clear();
        place(c.x, 0, c.z);
        // Set anew for each row, close to a full turn: 4090 + 16 = 4106, which wraps at 4096 to
        // 10. The pickup turns even when its depth or side rules out the draw.
        record().setAngle(1, 4090);
        draw();
        if (c.routine == 0) {
            EXPECT_TRUE(draws.empty());
        } else {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].routine, c.routine);
        }
        EXPECT_EQ(record().angle(1), (4090 + 16) & 0xFFF);
        EXPECT_EQ(mem.read32(RL::kModelColourSource), RL::kPlainModelColours);
    }
}

TEST_F(PickupSceneTest, TheModelIsPlacedScaledAndTheGeometryStateRestored) {
    const Matrix3 before{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    // Marks in the rotation and the translation's z word, to be found again after the draw has
    // loaded its own values.
    writeMatrix(mem, GL::kRotation, before);
    mem.write32(GL::kTranslation + 8, 77);
    // Depth counts from the eye: 1000 - (-500) = 1500, still below 1536 and so the near model.
    mem.write16(layout::kEyePosition + 4, static_cast<std::uint16_t>(-500));  // the eye 500 behind
    place(100, -20, 1000);
    draw();
    const Draw expected{kRoutineDrawModelNear,
                        {0xBEEF, yard.cell(4, 4)},
                        {{{4096, 0, 0}, {0, 2048, 0}, {0, 0, 1024}}},
                        {100, -20, 1500},
                        RL::kSpinningModelColours};
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], expected);
    EXPECT_EQ(readMatrix(mem, GL::kRotation), before);
    EXPECT_EQ(mem.readI32(GL::kTranslation + 8), 77);
}

TEST_F(PickupSceneTest, NothingHappensForUndrawablePickups) {
    struct Case {
        const char* name;
        std::function<void(PickupSceneTest&)> setUp;
    } cases[] = {
        {"no graphic", [](PickupSceneTest& t) { t.record().setGraphic(0); }},
        {"hidden", [](PickupSceneTest& t) { t.record().hide(); }},
        {"render gate 0", [](PickupSceneTest& t) { t.mem.write8(layout::kRenderGate, 0); }},
        {"render gate 3", [](PickupSceneTest& t) { t.mem.write8(layout::kRenderGate, 3); }},
        {"a cell outside the view's mask", [](PickupSceneTest& t) { t.mem.write16(layout::kVisibilityMask, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has to start from a drawable pickup again, because the row before left its
        // change in memory. Placing it also undoes hide(), which works through the position.
        record().setGraphic(0xBEEF);
        place(0, 0, 1000);
        mem.write8(layout::kRenderGate, 1);
        mem.write16(layout::kVisibilityMask, 0xFFFF);
        record().setAngle(1, 0);
        c.setUp(*this);
        draw();
        EXPECT_TRUE(draws.empty());
        // These conditions are tested before the turn, unlike depth and side, which let an undrawn
        // pickup turn.
        EXPECT_EQ(record().angle(1), 0) << "not even turned";
    }
}

TEST_F(PickupSceneTest, TheLayerAnswersPopulationAndDrawAndPassesTheRest) {
    PickupYard level(fixtures::LevelBuilder().size(4, 4).pickup({.kind = 20}).pickup({.column = 1, .kind = 7}));
    fixtures::writeSineTable(level.mem);
    // The chain wraps this level's own routines but keeps the fixture's geometry hook, so its
    // model draws still land in draws.
    OriginalHook chain = withPickupScene(level.innermost, geometry);
    PlayerControlMemory view = level.mem;
    const std::uint32_t table = level.mem.read32(PL::kLevelPlacementTable);
    EXPECT_EQ(chain(view, kRoutinePopulateLevelPickups, table, 0xFFFF0002, 0), 0u) << "the count's low 16 bits";
    EXPECT_EQ(fixtures::activePickups(level.mem).size(), 2u);
    level.mem.write8(PL::kRandomPoints + 3, 9);
    EXPECT_EQ(chain(view, kRoutineResetPickupPlacement, 0, 0, 0), 0u);
    EXPECT_EQ(level.mem.read8(PL::kRandomPoints + 3), 255);

    // The head is the entry placed last, in column 1. To be drawn it needs a graphic other than 0
    // and a depth from 385 to 8191, hence the 2000 below.
    const std::uint32_t r = fixtures::activePickupAddresses(level.mem).front();
    PickupRecordView(level.mem, r).setGraphic(0x1234);
    writeMatrix(level.mem, RL::kViewMatrix, kIdentity);
    level.mem.write16(layout::kVisibilityMask, 0xFFFF);
    PickupRecordView(level.mem, r).setZ(2000);
    EXPECT_EQ(chain(view, kRoutineDrawPickup, r, 0, 0), 0u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], 0x1234u);

    level.routines.answer(kRoutineNextRandom, 5);
    EXPECT_EQ(chain(view, kRoutineNextRandom, 1, 2, 3), 5u);
    EXPECT_EQ(level.routines.calls().back(), (fixtures::ScriptedRoutines::Call{kRoutineNextRandom, 1, 2, 3}));
}

}  // namespace
}  // namespace morvath::original
