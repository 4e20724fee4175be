/*
 * Renders projectile records held in mapped game memory and checks the drawing packets, ordering
 * table links and geometry calls that result. The fixture seeds the camera, the packet pointer and
 * the colour and texture tables, then render() hands a record's address to renderProjectile. Flat
 * shapes append packets at the next-packet pointer and link them into a depth slot, while model
 * types send their work to a hook that records it. Memory persists through a test, so packet
 * positions, orientations and random draws depend on the renders before them.
 */
#include "original/geometry/projected_primitives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "fixtures/combat_records.h"
#include "original/geometry/render_geometry.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using PPL = ProjectedPrimitiveLayout;
using PK = PrimitivePacketLayout;
using RL = RenderGeometryLayout;
using GL = GteStateLayout;

// The regions start 0x10000 bytes apart to keep them from overlapping. The deepest slot tested,
// 6144 >> 5 = 192, begins only 2304 bytes into the table.
constexpr std::uint32_t kPackets = 0x200000;
constexpr std::uint32_t kTable = 0x210000;
constexpr std::uint32_t kColours = 0x220000;
constexpr std::uint32_t kModel = 0x230000;
constexpr std::uint32_t kModelTextures = 0x240000;
// The hook returns this only for the flame page routine, so finding it in a packet proves that the
// packet took the hook's answer.
constexpr std::uint32_t kFlamePage = 0xABCD;
// Fixed point with 4096 as one, so view space equals world space while the view rotation holds it.
constexpr Matrix3 kIdentity{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}};

// The defaulted equality compares the routine and the whole argument list, so one expectation can
// match an entire call sequence, order included.
struct GeometryCall {
    std::uint32_t routine;
    std::vector<std::uint32_t> args;
    bool operator==(const GeometryCall&) const = default;
};

// The eye at the origin looking along +z with a projection distance of 256 and the screen's
// centre at (160, 120): a point (x, y, z) lands on (160 + 256x/z, 120 + 256y/z) with the sort
// depth (z >> 2) × 4. Colour table byte i is 10 + i; sprite frame f's corner k has texture word
// 16f + k.
class ProjectedPrimitivesTest : public ::testing::Test {
protected:
    // Members are built in declaration order, which matters here: mem is a view of image, and
    // records works through mem.
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::CombatRecords records{mem};
    std::vector<GeometryCall> geometryCalls;
    // Does no matrix work and leaves the memory untouched, so the tests see which routines are
    // called, with what arguments and in what order, but not the matrices they would produce.
    GeometryHook geometry = [this](PlayerControlMemory&, std::uint32_t routine, std::span<const std::uint32_t> args) {
        geometryCalls.push_back({routine, {args.begin(), args.end()}});
        return routine == kRoutineFlameTexturePage ? kFlamePage : 0u;
    };

    ProjectedPrimitivesTest() {
        mem.write8(layout::kRenderGate, 1);
        writeMatrix(mem, GL::kRotation, kIdentity);
        writeMatrix(mem, RL::kViewMatrix, kIdentity);
        mem.write32(RL::kProjectionDistance, 256);
        mem.write16(RL::kScreenCentreX, 160);
        mem.write16(RL::kScreenCentreY, 120);
        mem.write32(PPL::kNextPacket, kPackets);
        mem.write32(PPL::kOrderingTable, kTable);
        mem.write32(PPL::kColourTable, kColours);
        for (std::uint32_t i = 0; i < 64; ++i) mem.write8(kColours + i, static_cast<std::uint8_t>(10 + i));
        // Each word holds its own index, so a texture word read back from a packet identifies both
        // frame and corner: 130 is frame 8, corner 2.
        for (std::uint32_t f = 0; f < 64; ++f) {
            for (std::uint32_t k = 0; k < 4; ++k) mem.write32(PPL::kSpriteTextures + 16 * f + 4 * k, 16 * f + k);
        }
        // A fixed starting state makes the random flame frames the same on every run.
        RandomState(mem).reset();
    }

    // The life given also becomes the initial life; a test that needs the two to differ sets the
    // initial life afterwards.
    ProjectileRecordView shot(std::uint8_t type, std::int16_t x, std::int16_t y, std::int16_t z,
                              std::uint8_t life = 20) {
        return records.projectile({.type = type, .x = x, .y = y, .z = z, .life = life, .initialLife = life});
    }
    void render(const ProjectileRecordView& p) { renderProjectile(mem, p.address(), geometry); }
    std::uint32_t nextPacket() const { return mem.read32(PPL::kNextPacket); }
    // The packets listed in the ordering table slot of a sort depth, head first.
    std::vector<std::uint32_t> slot(std::int32_t depth) const {
        std::vector<std::uint32_t> out;
        // A slot takes 12 bytes, begins with the address of its head packet and covers 32 units of
        // depth. The walk ends at a zero link, and the limit of 8 stops a looped list from hanging
        // the test.
        for (std::uint32_t p = mem.read32(kTable + 12 * static_cast<std::uint32_t>(depth >> 5)); p != 0 && out.size() < 8;
             p = mem.read32(p + PK::kLink)) {
            out.push_back(p);
        }
        return out;
    }
    std::vector<std::int16_t> point(std::uint32_t at) const { return {mem.readI16(at), mem.readI16(at + 2)}; }
    std::vector<std::uint8_t> rgb(std::uint32_t at) const { return {mem.read8(at), mem.read8(at + 1), mem.read8(at + 2)}; }
    std::uint32_t textureWord(std::uint32_t packet, std::uint32_t corner) const {
        return mem.read32(packet + PK::kTexturedQuadCorners + 8 * corner + PK::kTextureWord);
    }
    // The random numbers the next draws will give.
    std::vector<std::uint32_t> nextRandoms(int n) const {
        // The draws come from a copy of the random state in a second memory image, so looking
        // ahead does not use up the numbers the renderer is about to take.
        MappedGameData copy;
        for (std::uint32_t i = 0; i < RandomState::kWordCount; ++i) {
            RandomState(copy.view()).setWord(i, RandomState(mem).word(i));
        }
        std::vector<std::uint32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(nextRandom(copy.view()));
        return out;
    }
};

// The packet count is read from how far the next-packet pointer moves. Depth drops the low two
// bits of z: 511 gives 127 × 4 = 508 and 512 stays 512, which puts the first two cases on either
// side of the near limit.
TEST_F(ProjectedPrimitivesTest, TrailsNeedDepthAndDifficulty) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::int16_t z;
        std::uint16_t difficulty;
        std::size_t packets;
    } cases[] = {
        {"pistol shot at depth word 508 is too near", 0, 511, 0, 0},
        {"pistol shot at depth word 512 draws one line", 0, 512, 0, 1},
        {"difficulty 2 draws no player trail", 0, 2000, 2, 0},
        {"carbine shot on difficulty 1", 2, 2000, 1, 1},
        {"autogun shot: a doubled line", 4, 2000, 0, 2},
        {"enemy shot on difficulty 0", 5, 2000, 0, 1},
        {"enemy shot on difficulty 1: none", 5, 2000, 1, 0},
        {"shotgun pellets never", 1, 2000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.write16(layout::kDifficulty, c.difficulty);
        const std::uint32_t before = nextPacket();
        render(shot(c.type, 0, 0, c.z));
        EXPECT_EQ(nextPacket() - before, PK::kLineSize * c.packets);
    }
}

TEST_F(ProjectedPrimitivesTest, ATrailRunsFromThePointToItsProjectedStep) {
    const auto p = shot(0, 0, 0, 1024);
    // At z 1024 four world units make one pixel. Type 0 reaches half a step ahead, (32, 16), which
    // is 8 and 4 pixels from the centre.
    p.velocity().setX(64);
    p.velocity().setY(32);
    render(p);
    ASSERT_EQ(slot(1024), std::vector<std::uint32_t>{kPackets});
    EXPECT_EQ(mem.read32(kPackets + PK::kRoutine), kRoutineDrawLinePacket);
    EXPECT_EQ(point(kPackets + PK::kLineFirstPoint), (std::vector<std::int16_t>{160, 120}));
    EXPECT_EQ(point(kPackets + PK::kLineSecondPoint), (std::vector<std::int16_t>{168, 124})) << "half a step";
    // Bytes 16 to 18 of the colour table hold 26, 27 and 28. The first end loses its blue while
    // the second keeps all three.
    EXPECT_EQ(rgb(kPackets + PK::kColour), (std::vector<std::uint8_t>{26, 27, 0}));
    EXPECT_EQ(rgb(kPackets + PK::kLineSecondColour), (std::vector<std::uint8_t>{26, 27, 28}));

    const auto q = shot(4, 0, 0, 1024);
    q.velocity().setX(64);
    render(q);
    // The first shot took 24 bytes, so the doubled line fills the next two packets. Its second
    // line is linked last and therefore heads the slot; it lies one pixel right and down of the
    // other.
    const std::uint32_t a = kPackets + 24, b = kPackets + 48;
    EXPECT_EQ(slot(1024), (std::vector<std::uint32_t>{b, a, kPackets}));
    EXPECT_EQ(point(a + PK::kLineSecondPoint), (std::vector<std::int16_t>{176, 120})) << "a whole step";
    EXPECT_EQ(point(b + PK::kLineFirstPoint), (std::vector<std::int16_t>{161, 121}));
    EXPECT_EQ(point(b + PK::kLineSecondPoint), (std::vector<std::int16_t>{177, 121}));
    EXPECT_EQ(rgb(b + PK::kColour), (std::vector<std::uint8_t>{0, 27, 28}));

    // A far end nearer than 32 is not projected: the packet keeps the far point's world x and y,
    // as the console's renderer does (no caller of the running game reaches it).
    const auto r = shot(2, 0, 0, 1024);
    // Type 2 reaches a whole step ahead, so the far depth is 1024 - 1000 = 24, below the limit of
    // 32.
    r.velocity().setX(300);
    r.velocity().setY(-70);
    r.velocity().setZ(-1000);
    const std::uint32_t packet = nextPacket();
    render(r);
    EXPECT_EQ(point(packet + PK::kLineSecondPoint), (std::vector<std::int16_t>{300, -70}));
}

// At z 1024 a change of 4 units moves the point one pixel, so the screen cases straddle each limit
// exactly: x 640 gives 160 + 160 = 320 and 644 gives 321. Read as unsigned, -1 becomes a huge
// number, so the upper limit rejects it too. Depth moves in steps of 4, which makes 6148 the first
// value past 6144.
TEST_F(ProjectedPrimitivesTest, PointsOffTheScreenOrTooDeepAreCulled) {
    struct Case {
        const char* name;
        std::int16_t x, y, z;
        bool drawn;
    } cases[] = {
        {"screen x -1 is culled (compared unsigned)", -644, 0, 1024, false},
        {"screen x 0", -640, 0, 1024, true},
        {"screen x 320", 640, 0, 1024, true},
        {"screen x 321", 644, 0, 1024, false},
        {"screen y 240", 0, 480, 1024, true},
        {"screen y 241", 0, 484, 1024, false},
        {"depth 6144", 0, 0, 6144, true},
        {"depth 6148", 0, 0, 6148, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t before = nextPacket();
        render(shot(0, c.x, c.y, c.z));
        EXPECT_EQ(nextPacket() != before, c.drawn);
    }
}

TEST_F(ProjectedPrimitivesTest, NothingIsWrittenWhileTheRenderGateIsNotOne) {
    // The gate opens at exactly 1, not at any nonzero value. Type 0 would write a packet into slot
    // 1024 >> 5 = 32, and type 11 would call the hook, so both kinds of output are covered.
    for (const std::uint8_t gate : {0, 2, 3}) {
        mem.write8(layout::kRenderGate, gate);
        render(shot(0, 0, 0, 1024));
        render(shot(11, 0, 0, 1024));
    }
    EXPECT_EQ(nextPacket(), kPackets);
    EXPECT_EQ(mem.read32(kTable + 12 * 32), 0u);
    EXPECT_TRUE(geometryCalls.empty());
}

TEST_F(ProjectedPrimitivesTest, PacketsInOneDepthSlotAreListedNewestFirst) {
    // The first packet must link to the slot's old head, or whatever was listed earlier would be
    // lost. Depths 1280 and 1300 both shift down to slot 40. The link read at 0x1234 is zero, so
    // the walk stops there.
    mem.write32(kTable + 12 * 40, 0x1234);  // what the slot held before
    render(shot(0, 0, 0, 1280));
    render(shot(0, 0, 0, 1300));  // depth 1300: the same slot as 1280
    EXPECT_EQ(slot(1280), (std::vector<std::uint32_t>{kPackets + 24, kPackets, 0x1234}));
    EXPECT_EQ(nextPacket(), kPackets + 48);
}

TEST_F(ProjectedPrimitivesTest, DiamondSpritesShowThreeBurstFramesThenFrame24) {
    const auto p = shot(8, 0, 0, 1024, 10);
    std::vector<std::uint32_t> frames;
    // Only the drawing itself changes anything between passes, so the frame advances with each
    // draw and not with the record's life.
    for (int draw = 0; draw < 5; ++draw) {
        const std::uint32_t packet = nextPacket();
        render(p);
        frames.push_back(textureWord(packet, 0) / 16);
        if (draw == 0) {
            // Half size (10 << 10) / 1024 = 10.
            EXPECT_EQ(point(packet + 12), (std::vector<std::int16_t>{160, 110}));
            EXPECT_EQ(point(packet + 20), (std::vector<std::int16_t>{170, 120}));
            EXPECT_EQ(point(packet + 28), (std::vector<std::int16_t>{150, 120}));
            EXPECT_EQ(point(packet + 36), (std::vector<std::int16_t>{160, 130}));
            // Table bytes 10 to 13 form the little-endian word 0x0D0C0B0A; clearing green and blue
            // leaves 0x0D00000A.
            EXPECT_EQ(mem.read32(packet + PK::kColour), 0x0D00000Au) << "type 8 keeps red and the code byte";
            // Corners are 8 bytes apart, each a point followed by its texture word, so offset 34
            // is the upper half of the third corner's word.
            EXPECT_EQ(mem.read16(packet + 34), 0) << "the third corner's page half";
            EXPECT_EQ(mem.read32(packet + PK::kRoutine), kRoutineDrawSpritePacket);
        }
    }
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{32, 33, 34, 24, 24}));

    const auto q = shot(9, 0, 0, 1024, 10);
    q.setInitialLife(0);
    const std::uint32_t packet = nextPacket();
    render(q);
    // 2560 / 1024 truncates to 2, which puts the right corner at 160 + 2.
    EXPECT_EQ(point(packet + 20), (std::vector<std::int16_t>{162, 120})) << "(10 << 8) / 1024";
    EXPECT_EQ(mem.read32(packet + PK::kColour), 0x0D000B00u) << "type 9 keeps green";
}

// Red does not simply rise with damage: at life 20, damage 1 gives 104, 2 gives 71 and 7 gives 86.
// A shorter life can lower it by one, as from 104 to 103 for damage 1 at life 8. The last corner
// lies one pixel right and down of the centre.
TEST_F(ProjectedPrimitivesTest, PointProjectilesTakeTheirRedFromTheDamage) {
    struct Case {
        std::int16_t damage;
        std::uint8_t life, red;
    } cases[] = {{1, 20, 104}, {2, 20, 71}, {7, 20, 86}, {1, 8, 103}, {2, 3, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage * 100 + c.life);
        const auto p = shot(7, 0, 0, 1024, c.life);
        p.setDamage(c.damage);
        const std::uint32_t packet = nextPacket();
        render(p);
        EXPECT_EQ(rgb(packet + PK::kColour), (std::vector<std::uint8_t>{c.red, 0, 0}));
        EXPECT_EQ(point(packet + 24), (std::vector<std::int16_t>{161, 121}));
        EXPECT_EQ(nextPacket(), packet + PK::kPointQuadSize);
    }
    mem.write32(PPL::kSortDepth, 0);
    const auto p = shot(7, 0, 0, 1024);
    // The draw function is called directly so that the zero depth stored above reaches its
    // division. It must throw before it writes any part of the packet.
    EXPECT_THAT([&] { drawPointProjectile(mem, p.address(), {160, 120}); },
                testing::ThrowsMessage<std::domain_error>(testing::StrEq("Original point renderer divides by zero")));
    EXPECT_EQ(mem.read32(nextPacket() + PK::kRoutine), 0u) << "nothing written";
}

// The expected sort depths fit the view depth less 512 with a floor of 64: 2048 gives 1536, while
// 400 and 512 would come to zero or less and are held at 64. The two near flames share a slot, so
// each is looked for at the front right after its own draw.
TEST_F(ProjectedPrimitivesTest, FlamesSortNearerAndTakeTheirPageFromTheGeometryHook) {
    struct Case {
        std::int16_t z;
        std::int32_t sortDepth;
    } cases[] = {{400, 64}, {512, 64}, {2048, 1536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const auto p = shot(3, 0, 0, c.z, 6);
        // The look ahead must come before render(), which takes this same number. The low three
        // bits choose one of frames 0 to 7.
        const std::uint32_t frame = nextRandoms(1)[0] & 7;
        const std::uint32_t packet = nextPacket();
        render(p);
        EXPECT_EQ(mem.readI32(PPL::kSortDepth), c.sortDepth);
        EXPECT_EQ(slot(c.sortDepth).front(), packet);
        EXPECT_EQ(textureWord(packet, 0), 16 * frame);
        EXPECT_EQ(mem.read16(packet + 26), kFlamePage);
        EXPECT_EQ(mem.read8(packet + PK::kColour), 250);
        EXPECT_EQ(mem.read8(packet + PK::kColour + 1), 11);
        // The size follows the view depth, not the nearer sort depth: the half sizes are 38, 30
        // and 7 pixels, whereas dividing by 1536 in the last case would give 10.
        const std::int32_t half = 1536 * 10 / (c.z >> 2 << 2);
        EXPECT_EQ(point(packet + 12), (std::vector<std::int16_t>{static_cast<std::int16_t>(160 - half),
                                                               static_cast<std::int16_t>(120 - half)}));
    }
    EXPECT_EQ(geometryCalls.back(), (GeometryCall{kRoutineFlameTexturePage, {0, 1, 960, 256}}));
}

TEST_F(ProjectedPrimitivesTest, SmokeSpritesFadeWithDepth) {
    // Tinted smoke: full white while near, faded colour beyond 4607.
    mem.write32(PPL::kTintWidths + 4 * 10, 64);
    mem.write32(PPL::kTintHeights + 4 * 10, 32);
    auto p = shot(16, 0, 0, 1024, 10);
    std::uint32_t packet = nextPacket();
    render(p);
    EXPECT_EQ(mem.read32(packet + PK::kColour), 0xFFFFFFFFu);
    EXPECT_EQ(mem.read32(packet + PK::kRoutine), kRoutineDrawFadedSpritePacket) << "life below 28";
    // This corner falls at (-840, -130), yet the sprite is drawn, because the screen limits apply
    // to the projected centre and not to the corners.
    EXPECT_EQ(point(packet + 12), (std::vector<std::int16_t>{160 - 1000, 120 - 250}));  // 16000·64/1024, 8000·32/1024

    p = shot(17, 0, 0, 4096, 30);
    packet = nextPacket();
    render(p);
    EXPECT_EQ(rgb(packet + PK::kColour), (std::vector<std::uint8_t>{104, 104, 104}));
    EXPECT_EQ(mem.readI32(PPL::kFogDistance), 4096 * 4 - 4608);
    EXPECT_EQ(mem.read32(packet + PK::kRoutine), kRoutineDrawSpritePacket) << "life 28 and above";

    // Grey smoke: black unless the sprite colours are switched.
    p = shot(14, 0, 0, 1024, 40);
    packet = nextPacket();
    render(p);
    EXPECT_EQ(rgb(packet + PK::kColour), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(mem.read16(packet + 18), 6) << "the first corner's page half";
    // This comes to 4096 - 4608 = -512. A negative distance is valid and counts as no fade, factor
    // 255.
    EXPECT_EQ(mem.readI32(PPL::kFogDistance), 1024 * 4 - 4608);
    mem.write8(layout::kPlayerStateFlags, 0x80);
    packet = nextPacket();
    render(p);
    // The colour byte 10 is halved to 5, and 5 × 255 = 1275 shifted down by 8 gives 4.
    EXPECT_EQ(rgb(packet + PK::kColour), (std::vector<std::uint8_t>{4, 4, 4})) << "(10 >> 1) · 255 >> 8";
}

// The fade is 255 less one for every whole 80 units past 13600, held between 0 and 255. At 20000
// that is 255 - 6400 / 80 = 175; at 33999 the quotient truncates to 254, so 1 is left until 34000.
TEST(DepthCueTest, FadeFallsFrom13600To34000) {
    struct Case {
        std::int32_t distance;
        std::uint8_t fade;
    } cases[] = {{-5, 255}, {0, 255}, {13599, 255}, {13600, 255}, {13680, 254}, {20000, 175}, {33999, 1}, {34000, 0},
                 {90000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(depthCueFade(c.distance), c.fade);
    }
    std::array<std::uint8_t, 3> colour{200, 100, 0};
    // Each channel is multiplied by the fade of 175 and divided by 256, rounding down: 200 gives
    // 136 and 100 gives 68.
    depthCueFactor(20000, colour);
    EXPECT_EQ(colour, (std::array<std::uint8_t, 3>{136, 68, 0}));
}

TEST_F(ProjectedPrimitivesTest, SpinningModelsGoThroughTheGeometryHookAndTurn) {
    const std::uint32_t m = layout::kRotationMatrix;
    // Nine different entries make a lost or misplaced element show up when the rotation is
    // compared after the draw.
    const Matrix3 saved{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    writeMatrix(mem, GL::kRotation, saved);
    auto p = shot(21, 0, 0, 1000);
    p.setGraphic(0x4444);
    p.setCell(0x5555);
    render(p);
    // The order is part of the check: the matrix is built, turned into view space and scaled
    // before its rotation is loaded, and the model is drawn only once the translation is loaded
    // too. A scale of 2048 is one half, since 4096 is one.
    const std::vector<GeometryCall> expected{
        {kRoutineRotationFromAngles, {p.address() + 16, m}},
        {kRoutineMultiplyMatrices, {RL::kViewMatrix, m}},
        {kRoutineScaleMatrix, {m, 2048, 2048, 2048}},
        {kRoutineLoadGeometryRotation, {m}},
        {kRoutineSetMatrixTranslation, {m, RL::kViewSpaceX}},
        {kRoutineLoadGeometryTranslation, {m}},
        {kRoutineDrawModel, {0x4444, 0x5555}},
    };
    EXPECT_EQ(geometryCalls, expected);
    EXPECT_EQ(readMatrix(mem, GL::kRotation), saved) << "the geometry state is restored";
    EXPECT_EQ(mem.read32(RL::kModelColourSource), RL::kPlainModelColours);
    // The record is turned as a side effect of drawing, so every render of a live model moves it
    // on by these steps.
    EXPECT_EQ(p.orientation(0), 64);
    EXPECT_EQ(p.orientation(1), 96);

    struct Case {
        std::uint8_t type;
        std::int16_t z;
        std::size_t calls;
        std::int16_t turnX;
    } cases[] = {{11, 1000, 6, 0}, {19, 1000, 6, 32}, {12, 512, 0, 0}, {13, 7680, 0, 0}, {20, 600, 6, 64}};
    // The cases at z 512 and 7680 make no geometry calls and leave the orientation alone. Type 11
    // is drawn without turning about this axis, so a zero turn alone does not mean the model was
    // skipped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10000 + c.z);
        geometryCalls.clear();
        p = shot(c.type, 0, 0, c.z);
        render(p);
        EXPECT_EQ(geometryCalls.size(), c.calls) << "no scale but for type 21";
        EXPECT_EQ(p.orientation(0), c.turnX);
    }
}

// The drawing routine's number is read from game memory, one variable per type, and passed to the
// hook like any other routine. The halfword at model + 16 picks a 16-byte texture entry, so 2
// gives an offset of 32.
TEST_F(ProjectedPrimitivesTest, ScaledModelsDrawThroughTheRoutineTheirTypeNames) {
    mem.write32(PPL::kScaledModelRoutine6, 0x777);
    mem.write32(PPL::kScaledModelRoutine15, 0x888);
    mem.write32(PPL::kModelTextures, kModelTextures);
    mem.write16(kModel + 16, 2);
    mem.write8(kModel + 18, 0x85);
    mem.write8(0x250000 + 14, 3);  // the colour byte of the type-15 model's cell

    auto p = shot(6, 0, 0, 1000, 10);
    p.setGraphic(kModel);
    render(p);
    ASSERT_EQ(geometryCalls.size(), 7u);
    EXPECT_EQ(geometryCalls[2], (GeometryCall{kRoutineScaleMatrix, {layout::kRotationMatrix, 640, 640, 640}}));
    // The colour byte 0x85 selects row 5, so its top bit does not count towards the row; rows are
    // 16 bytes long.
    EXPECT_EQ(geometryCalls[6], (GeometryCall{0x777, {kModel, kColours + 16 * 5, kModelTextures + 32}}));
    EXPECT_EQ(p.orientation(2), 64);

    geometryCalls.clear();
    p = shot(15, 0, 0, 1000, 10);
    p.setGraphic(kModel);
    p.setCell(0x250000);
    render(p);
    ASSERT_EQ(geometryCalls.size(), 7u);
    // Type 15 takes its colour row from byte 14 of the cell, here 3, but its texture entry still
    // comes from the model. Unlike type 6, it is not turned by the draw.
    EXPECT_EQ(geometryCalls[6], (GeometryCall{0x888, {kModel, kColours + 16 * 3, kModelTextures + 32}}));
    EXPECT_EQ(p.orientation(2), 0);

    geometryCalls.clear();
    render(shot(6, 0, 0, 8200, 10));
    EXPECT_TRUE(geometryCalls.empty()) << "beyond view z 8191";
}

}  // namespace
}  // namespace morvath::original
