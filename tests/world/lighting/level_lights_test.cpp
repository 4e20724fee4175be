/*
 * Checks how level lights are loaded, animated and turned into colours. Loading picks a file to
 * take the lights from, which may be another copy of the level, and pairs its faces with the
 * loaded level's by their corners; the result is faceLights, which holds an index into lights, or
 * 255 for none. tick and stepState then change the light records, and vertexColour and faceColour
 * reach them through faceLights. Tests of the later stages fill these vectors by hand instead of
 * loading.
 */
#include "world/lighting/level_lights.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/form_builder.h"
#include "fixtures/lighting_levels.h"

namespace morvath {
namespace {

using fixtures::FaceSpec;
using fixtures::LevelBuilder;
using fixtures::LightSpec;
using fixtures::litLevel;
using fixtures::lightOf;
using testing::errorOf;

const std::filesystem::path kDiscCopy = "GameData/PS1/CD/SECT11/L111LEV.MAP";
const std::filesystem::path kArenaCopy = "Arena/SECT11/L111LEV.MAP";

// A d of -1 makes the face a triangle.
FaceSpec face(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::uint8_t light) {
    return {.v0 = a, .v1 = b, .v2 = c, .v3 = d, .light = light};
}

// The second number is the grey that the first colour check below reads back, so 30 identifies
// light 2.
const std::vector<LightSpec> kThreeLights = {lightOf(0, 10, 11), lightOf(0, 20, 21), lightOf(0, 30, 31)};

TEST(LevelLights, FacesFindTheirLightWhateverTheCornerOrder) {
    fixtures::TempRoot root;
    fixtures::writeLevelFile(root, kDiscCopy,
                             litLevel({face(0, 1, 2, 3, 0), face(0, 1, 4, -1, 0x81), face(1, 2, 4, -1, 2), face(2, 3, 4, -1, 1)},
                                      kThreeLights));
    // The arena's copy lists the faces in another order, corners rotated, one face new.
    const auto level = fixtures::writeLevelFile(
        root, kArenaCopy,
        litLevel({face(4, 1, 2, -1, 9), face(2, 3, 0, 1, 9), face(0, 2, 4, -1, 9), face(4, 0, 1, -1, 9)}, {}));
    LevelLights lights;
    lights.load(level, root.path(), -1);
    // Corners 4, 1, 2 are the source's 1, 2, 4 rotated, so face 0 gets light 2. Face 3 pairs with
    // the one marked 0x81 and gets 1, so the top bit is no part of the index. Corners 0, 2, 4 do
    // not occur in the source, which gives 255. The 9s in the level's own faces are ignored.
    EXPECT_EQ(lights.faceLights, (std::vector<std::int32_t>{2, 0, 255, 1}));
    EXPECT_EQ(lights.matchedFaces, 3u);
    EXPECT_EQ(lights.totalFaces, 4u);
    EXPECT_EQ(lights.active, 1) << "all faces but one matched";
    ASSERT_EQ(lights.lights.size(), 3u);
    EXPECT_EQ(lights.vertexColour(0, 0), (LightColour{30, 30, 30}));
    EXPECT_EQ(lights.vertexColour(2, 0), LevelLights::kNeutral) << "an unmatched face is neutral";
    EXPECT_EQ(lights.vertexColour(99, 0), LevelLights::kNeutral);
}

TEST(LevelLights, SameFaceIndexWinsOverTheFirstFaceWithTheKey) {
    fixtures::TempRoot root;
    const auto level = fixtures::writeLevelFile(
        root, kDiscCopy, litLevel({face(0, 1, 2, 3, 0), face(3, 2, 1, 0, 2), face(0, 1, 4, -1, 1)}, kThreeLights));
    LevelLights lights;
    lights.load(level, root.path(), -1);
    // Faces 0 and 1 have the same four corners, one listed backwards. A search by corners alone
    // would give both light 0; trying the same index first keeps 2 for face 1.
    EXPECT_EQ(lights.faceLights, (std::vector<std::int32_t>{0, 2, 1}));
    EXPECT_EQ(lights.active, 1);
}

TEST(LevelLights, SourcesAndTheirFailures) {
    // The apex belongs to the triangle alone, so moving it leaves the square's corners as they
    // were.
    const auto square = [](std::int16_t apexX, std::int16_t apexY) {
        LevelBuilder level;
        level.size(2, 2).vertex({0, 0, 0}).vertex({512, 0, 0}).vertex({512, 0, 512}).vertex({0, 0, 512});
        level.vertex({apexX, apexY, 256}).face(face(0, 1, 2, 3, 1)).face(face(0, 1, 4, -1, 0));
        return level;
    };
    const auto lit = [&](std::int16_t apexX, std::int16_t apexY) {
        return square(apexX, apexY).light(lightOf(0, 1, 2)).light(lightOf(0, 3, 4));
    };
    // Missing files quietly leave the level without lights, while a file that is there but
    // malformed raises an error. Heights play no part in the pairing. Moving the apex from x 256
    // to 300 leaves at most one of the two faces paired, and the load then keeps no lights.
    struct Case {
        const char* name;
        std::vector<std::pair<std::filesystem::path, fixtures::Bytes>> files;
        std::filesystem::path level;
        int variant;
        std::string error;
        std::size_t lights;
    } cases[] = {
        {"disc copy lights the arena copy", {{kDiscCopy, lit(256, 0).levelFile()}, {kArenaCopy, square(256, 0).levelFile()}},
         kArenaCopy, -1, "(no error)", 2},
        {"heights may differ", {{kDiscCopy, lit(256, -900).levelFile()}, {kArenaCopy, square(256, 0).levelFile()}},
         kArenaCopy, -1, "(no error)", 2},
        {"a moved vertex leaves the level unlit", {{kDiscCopy, lit(300, 0).levelFile()}, {kArenaCopy, square(256, 0).levelFile()}},
         kArenaCopy, -1, "(no error)", 0},
        {"without a disc copy the level lights itself", {{kArenaCopy, lit(256, 0).levelFile()}}, kArenaCopy, -1, "(no error)", 2},
        {"nothing to read, no lights", {}, kArenaCopy, -1, "(no error)", 0},
        {"variant 1 reads L114", {{"GameData/PS1/CD/SECT11/L114LEV.MAP", lit(256, 0).levelFile()}, {kDiscCopy, square(256, 0).levelFile()}},
         kDiscCopy, 1, "(no error)", 2},
        {"missing variant file, no lights", {{kDiscCopy, lit(256, 0).levelFile()}}, kDiscCopy, 2, "(no error)", 0},
        {"light count past the chunk", {{kDiscCopy, lit(256, 0).patch(13, {3}).levelFile()}}, kDiscCopy, -1,
         "PS1 light records exceed MAP0", 0},
        {"source MAP0 of three bytes",
         {{kDiscCopy, fixtures::FormBuilder().chunk("MAP0", {1, 0, 0}).build()}, {kArenaCopy, square(256, 0).levelFile()}},
         kArenaCopy, -1, "Truncated lighting MAP", 0},
        {"target MAP0 of one byte",
         {{kDiscCopy, lit(256, 0).levelFile()}, {kArenaCopy, fixtures::FormBuilder().chunk("MAP0", {1}).build()}}, kArenaCopy,
         -1, "Truncated lighting MAP", 0},
        {"no MAP0 chunk", {{kDiscCopy, fixtures::FormBuilder().chunk("MAPX", {1}).build()}}, kDiscCopy, -1, "out_of_range", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        for (const auto& [path, bytes] : c.files) root.write(path, bytes);
        LevelLights lights;
        lights.lights.resize(5);  // a previous level's lights are always dropped
        EXPECT_EQ(errorOf([&] { lights.load(root.path() / c.level, root.path(), c.variant); }), c.error);
        EXPECT_EQ(lights.lights.size(), c.lights);
        // Both vectors are filled or both are empty, also after an error, so the old lights have
        // to be dropped before reading can fail.
        EXPECT_EQ(lights.faceLights.size(), c.lights ? 2u : 0u);
    }
}

TEST(LevelLights, StepStateWrapsBeforeItCaps) {
    struct Case {
        const char* name;
        std::uint8_t state, limit, amount, result;
    } cases[] = {
        {"200 on 100, limit 255", 100, 255, 200, 44},
        {"200 on 100, limit 50", 100, 50, 200, 44},
        {"10 on 45, limit 50", 45, 50, 10, 50},
        {"1 on 0, limit 3", 0, 3, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelLights lights;
        lights.lights.resize(1);
        lights.lights[0].state = c.state;
        lights.lights[0].limit = c.limit;
        // The sum is cut to 8 bits before it meets the limit: 100 + 200 = 300 becomes 44, which is
        // below 50 and stays, where capping first would give 50. 45 + 10 = 55 does not wrap and is
        // capped to 50.
        lights.stepState(c.amount, 0);
        lights.stepState(c.amount, 1);  // no such light: nothing
        EXPECT_EQ(lights.lights[0].state, c.result);
    }
}

LevelLights animated(LightRecord light) {
    LevelLights lights;
    lights.lights = {light};
    // tick puts a light below its limit back to its initial timer and phase, so this list has to
    // match lights in size and order.
    lights.initialLights = {light};
    return lights;
}

// The on flag after each tick, as '1' and '0'.
std::string phases(LevelLights& lights, int ticks, std::uint32_t random) {
    std::string out;
    for (int i = 0; i < ticks; ++i) {
        // The flag is read after the tick, so the starting phase is not in the string; one random
        // value serves the whole run.
        lights.tick(random);
        out += lights.lights[0].on ? '1' : '0';
    }
    return out;
}

TEST(LevelLights, AnimationStepsByType) {
    const auto record = [](std::uint8_t type, std::uint8_t on, std::uint16_t timer, std::int16_t repeat, std::uint16_t onTime,
                           std::uint16_t offTime) {
        LightRecord r;
        r.type = type;
        r.on = on;
        r.timer = timer;
        r.repeat = repeat;
        r.onTime = onTime;
        r.offTime = offTime;
        // With the state at its limit the light runs; below it, tick would hold the loaded phase.
        r.state = r.limit = 7;
        return r;
    };
    struct Case {
        const char* name;
        LightRecord light;
        std::uint32_t random;
        int ticks;
        std::string phases;
    } cases[] = {
        // Off: timer offTime + (r & 3) + 1 = 1, on: onTime + 1 = 2; twice off, then on for good.
        {"flicker with two repeats goes off twice, then stays on", record(1, 1, 0, 2, 1, 0), 0x100, 16, "0011100111111111"},
        // On for onTime ticks, off for offTime ticks, switching when the timer is below 2.
        {"toggle", record(3, 0, 1, 0, 3, 2), 0, 10, "1110011100"},
        // Switched on: timer (r & 3) + 1 = 2; switched off: ((r >> 8) & 7) + 1 = 4.
        {"random pulse", record(2, 0, 0, 0, 0, 0), 0x301, 12, "111000001110"},
        // The same timers as (f - 1) / 2: 0 when switched on, 1 when switched off.
        {"fast random pulse", record(5, 0, 0, 0, 0, 0), 0x301, 8, "10010010"},
        {"steady never changes", record(0, 1, 0, 0, 0, 0), 0x301, 4, "1111"},
        {"gradient never changes", record(4, 0, 0, 0, 0, 0), 0x301, 4, "0000"},
    };
    // In the flicker and the two pulses a timer of n makes a phase of n + 1 ticks: 2 gives three
    // ticks on, 4 gives five ticks off. The toggle switches as soon as its timer is below 2, so
    // its phases last exactly onTime and offTime. 0x301 supplies r & 3 = 1 and (r >> 8) & 7 = 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelLights lights = animated(c.light);
        EXPECT_EQ(phases(lights, c.ticks, c.random), c.phases);
    }
}

TEST(LevelLights, ALightBelowItsLimitRestsInItsLoadedPhase) {
    LightRecord r;
    r.type = light_type::kRandomPulse;
    r.on = 1;
    r.timer = 5;
    r.state = 0;
    r.limit = 1;
    LevelLights lights = animated(r);
    // The live record is moved away from the initial one, so that the tick has something to put
    // back.
    lights.lights[0].timer = 1;
    lights.lights[0].on = 0;
    lights.tick(0);
    EXPECT_EQ(lights.lights[0].timer, 5);
    EXPECT_EQ(lights.lights[0].on, 1);
    // The state rises from 0 to 1 and reaches the limit, so the next tick counts the timer down
    // instead of resetting it.
    lights.stepState(1, 0);
    lights.tick(0);
    EXPECT_EQ(lights.lights[0].timer, 4) << "switched on: the timer runs";
}

TEST(LevelLights, VertexColours) {
    LightRecord gradient;
    gradient.type = light_type::kGradient;
    // Red equals the colour's index, so it shows which colour was picked.
    for (std::uint8_t i = 0; i < 4; ++i) gradient.colours[i] = {i, static_cast<std::uint8_t>(10 + i), 0};
    LightRecord flicker;
    flicker.type = light_type::kFlicker;
    flicker.colours[0] = {1, 1, 1};
    flicker.colours[1] = {2, 2, 2};
    LevelLights lights;
    lights.lights = {gradient, flicker};
    lights.faceLights = {0, 1, 255};
    // Corners 0 and 1 take colours 1 and 0, swapped, and corner 4 wraps round to corner 0.
    const std::uint8_t cornerColours[] = {1, 0, 2, 3, 1};
    for (std::uint32_t corner = 0; corner < 5; ++corner) {
        EXPECT_EQ(lights.vertexColour(0, corner).r, cornerColours[corner]) << "corner " << corner;
    }
    EXPECT_EQ(lights.vertexColour(1, 0), (LightColour{1, 1, 1}));
    lights.lights[1].on = 1;
    // The flicker picks its colour by the on flag and ignores the corner.
    EXPECT_EQ(lights.vertexColour(1, 3), (LightColour{2, 2, 2}));
    EXPECT_EQ(lights.vertexColour(2, 0), LevelLights::kNeutral);
}

TEST(LevelLights, FaceColourIsTheMeanOfTheCorners) {
    LightRecord gradient;
    gradient.type = light_type::kGradient;
    gradient.colours = {LightColour{10, 0, 255}, LightColour{20, 1, 255}, LightColour{30, 2, 254},
                        LightColour{41, 3, 255}};
    LightRecord steady;
    steady.colours[0] = {7, 8, 9};
    steady.colours[1] = {70, 80, 90};
    LevelLights lights;
    lights.lights = {gradient, steady};
    lights.faceLights = {0, 1, 255};
    // The sum needs more than 8 bits: blue reaches 1019 before the division.
    EXPECT_EQ(lights.faceColour(0), (LightColour{25, 1, 254})) << "sums 101, 6, 1019 divided by four, truncated";
    EXPECT_EQ(lights.faceColour(1), (LightColour{7, 8, 9}));
    lights.lights[1].on = 1;
    EXPECT_EQ(lights.faceColour(1), (LightColour{70, 80, 90}));
    EXPECT_EQ(lights.faceColour(2), LevelLights::kNeutral) << "a face without a light";
    // -1 turned unsigned lies far past the end of faceLights, so it has to be caught before the
    // lookup.
    EXPECT_EQ(lights.faceColour(0xFFFFFFFF), LevelLights::kNeutral) << "a model face's light record -1";
}

}  // namespace
}  // namespace morvath
