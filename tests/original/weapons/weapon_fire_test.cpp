/*
 * Checks the pistol, shotgun and carbine fire functions against a mapped memory image. A test
 * writes speed, yaw, rounds and flags into the image, scripts what the spawn routine answers, and
 * calls one fire function with a hook that records the routines it runs. The recorded calls show
 * the order and arguments of spawn, flash and mode report, and the image shows what was spent. The
 * spawn's answer steers the rest: zero means no shot left, so nothing is spent.
 */
#include "original/weapons/weapon_fire.h"

#include <gtest/gtest.h>

#include "fixtures/scripted_routines.h"
#include "original/image/image_layout.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using Scripted = fixtures::ScriptedRoutines;
using RoutineCall = Scripted::Call;
using L = WeaponFireLayout;

constexpr std::uint32_t kSpawn = kRoutineSpawnPlayerProjectile;
constexpr std::uint32_t kFlash = kRoutineMuzzleFlash;
constexpr std::uint32_t kModeReport = kRoutineModeShotReport;

// Widens through a signed 32-bit value, so -100 becomes 0xFFFFFF9C, the form in which a negative
// speed reaches the spawn routine.
std::uint32_t word(std::int32_t v) { return static_cast<std::uint32_t>(v); }

class WeaponFireTest : public ::testing::Test {
protected:
    MappedGameData image;
    // Initialised from image, so it must stay declared after it; a test that replaces image takes
    // a new view as well.
    PlayerControlMemory mem = image.view();
    Scripted log;
    OriginalHook hooks = log.hook();

    void setSpeed(std::int16_t speed) { mem.write16(L::kForwardSpeed, static_cast<std::uint16_t>(speed)); }
    void setUnlimited() { mem.write8(layout::kCheatFlags, layout::kCheatUnlimitedAmmo); }
    void setModeFlag() { mem.write8(layout::kNonCampaignModeFlag, 1); }
};

// Each row: rounds and shots the spawn allows; what the burst sends and spends.
TEST_F(WeaponFireTest, CarbineBurstFiresUntilRoundsOrSpawnsRunOut) {
    struct Case {
        const char* name;
        std::uint16_t rounds;
        bool unlimited;
        std::vector<PlayerControlResult> spawns;  // answers of the spawn routine in turn
        std::vector<std::uint32_t> speeds;         // speed words of the spawn calls
        std::uint16_t roundsAfter;
        // A shot that empties the rounds ends the burst before the index moves on, so two rounds
        // leave 1 and not 2. A full burst leaves 3.
        std::int16_t shotIndexAfter;
    } cases[] = {
        {"two rounds fire two shots and stop at zero", 2, false, {1, 1, 1}, {100, 228}, 0, 1},
        {"unlimited fires three and keeps the rounds", 2, true, {1, 1, 1}, {100, 228, 356}, 2, 3},
        {"plenty of rounds fire a full burst", 9, false, {1, 1, 1}, {100, 228, 356}, 6, 3},
        {"a failed second spawn spends one round", 9, false, {1, 0}, {100, 228}, 8, 1},
        {"a failed first spawn spends nothing", 9, false, {0}, {100}, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so rounds, flags, shot index and recorded calls must start
        // again from a clean image and log.
        image = MappedGameData();
        mem = image.view();
        log = Scripted();
        setSpeed(100);
        mem.write16(L::kCarbineRounds, c.rounds);
        if (c.unlimited) setUnlimited();
        log.answerInTurn(kSpawn, c.spawns);

        fireCarbine(mem, hooks);

        std::vector<RoutineCall> expected;
        // The speed grows by 128 a shot, so 100 gives 100, 228 and 356. The 2 is the argument that
        // marks the carbine; the pistol passes 0 and the shotgun 1.
        for (auto s : c.speeds) expected.push_back({kSpawn, s, 2, 0});
        EXPECT_EQ(log.calls(), expected);
        EXPECT_EQ(mem.read16(L::kCarbineRounds), c.roundsAfter);
        EXPECT_EQ(mem.readI16(L::kCarbineShotIndex), c.shotIndexAfter);
    }
}

TEST_F(WeaponFireTest, CarbineSpeedsAreSixteenBitAndSignExtended) {
    setSpeed(-100);
    mem.write16(L::kCarbineRounds, 3);
    log.answer(kSpawn, 1);
    fireCarbine(mem, hooks);
    ASSERT_EQ(log.calls().size(), 3u);
    EXPECT_EQ(log.calls()[0].a0, word(-100));
    EXPECT_EQ(log.calls()[1].a0, word(28));
    EXPECT_EQ(log.calls()[2].a0, word(156));

    log = Scripted();
    hooks = log.hook();
    log.answer(kSpawn, 1);
    setSpeed(32700);  // +128 wraps to a negative i16
    mem.write16(L::kCarbineRounds, 3);
    fireCarbine(mem, hooks);
    // 32700 + 128 = 32828, which as a signed 16-bit value is 32828 - 65536 = -32708; that is then
    // sign-extended to the 32-bit argument.
    EXPECT_EQ(log.calls()[1].a0, word(-32708));
}

// The spawn may move the shot index; the burst continues from what it reads back.
TEST_F(WeaponFireTest, CarbineReadsItsShotIndexBackAfterEachSpawn) {
    mem.write16(L::kCarbineRounds, 9);
    log.onCall(kSpawn, [&](const RoutineCall&) {
        // The burst adds one to the index it reads back, so 2 becomes 3 and the burst ends after a
        // single spawn and a single spent round.
        mem.write16(L::kCarbineShotIndex, 2);
        return PlayerControlResult{1};
    });
    fireCarbine(mem, hooks);
    EXPECT_EQ(log.callsOf(kSpawn).size(), 1u);
    EXPECT_EQ(mem.readI16(L::kCarbineShotIndex), 3);
    EXPECT_EQ(mem.read16(L::kCarbineRounds), 8);
}

// The report repeats the arguments of the shot just spawned, 10 and then 10 + 128 = 138. The
// carbine reports after its spawn, while the pistol reports before it.
TEST_F(WeaponFireTest, ModeFlagReportsCarbineShotsAfterEachSpawn) {
    setModeFlag();
    setSpeed(10);
    mem.write16(L::kCarbineRounds, 2);
    log.answer(kSpawn, 1);
    fireCarbine(mem, hooks);
    EXPECT_EQ(log.calls(), (std::vector<RoutineCall>{
                             {kSpawn, 10, 2, 0}, {kModeReport, 10, 2, 0}, {kSpawn, 138, 2, 0}, {kModeReport, 138, 2, 0}}));
}

TEST_F(WeaponFireTest, PistolSpendsARoundOnlyForAShotThatLeft) {
    struct Case {
        const char* name;
        // Only zero counts as failure: both 1 and 0xFFFFFFFF let the pistol flash.
        PlayerControlResult spawn;
        bool modeFlag;
        bool unlimited;
        std::vector<RoutineCall> calls;
        std::uint16_t roundsAfter;
    } cases[] = {
        {"a shot flashes and spends", 0xFFFFFFFF, false, false, {{kSpawn, 50, 0, 0}, {kFlash, 0, 0, 0}}, 6},
        {"a failed spawn neither flashes nor spends", 0, false, false, {{kSpawn, 50, 0, 0}}, 7},
        {"the mode report still runs first", 0, true, false, {{kModeReport, 50, 0, 0}, {kSpawn, 50, 0, 0}}, 7},
        {"unlimited ammunition spends nothing", 1, false, true, {{kSpawn, 50, 0, 0}, {kFlash, 0, 0, 0}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image = MappedGameData();
        mem = image.view();
        log = Scripted();
        setSpeed(50);
        mem.write16(L::kPistolRounds, 7);
        if (c.modeFlag) setModeFlag();
        if (c.unlimited) setUnlimited();
        log.answer(kSpawn, c.spawn);
        firePistol(mem, hooks);
        EXPECT_EQ(log.calls(), c.calls);
        EXPECT_EQ(mem.read16(L::kPistolRounds), c.roundsAfter);
    }
}

TEST_F(WeaponFireTest, ShotgunKicksTheViewOppositeTheShot) {
    struct Case {
        std::int16_t yaw;
        // Half a turn is 2048 of 4096 units, and the sum is kept within one turn: 3000 + 2048 =
        // 5048 becomes 952, and -1 becomes 2047.
        std::uint16_t direction;
    } cases[] = {{100, 2148}, {3000, 952}, {4096 + 5, 2053}, {-1, 2047}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        image = MappedGameData();
        mem = image.view();
        log = Scripted();
        mem.write16(L::kViewYaw, static_cast<std::uint16_t>(c.yaw));
        mem.write16(L::kShotgunShells, 4);
        log.answer(kSpawn, 1);
        fireShotgun(mem, hooks);
        EXPECT_EQ(mem.read16(L::kKickDirection), c.direction);
        EXPECT_EQ(mem.read16(L::kKickStrength), 64);
        EXPECT_EQ(mem.read16(L::kShotgunShells), 3);
        EXPECT_EQ(log.calls(), (std::vector<RoutineCall>{{kSpawn, 0, 1, 0}, {kFlash, 1, 0, 0}}));
    }
}

TEST_F(WeaponFireTest, FailedShotgunSpawnLeavesViewAndShellsAlone) {
    mem.write16(L::kViewYaw, 100);
    mem.write16(L::kShotgunShells, 4);
    // No answer is scripted for the spawn, which therefore yields 0. The shotgun must stop there,
    // before the flash, the kick and the shell count.
    fireShotgun(mem, hooks);
    EXPECT_EQ(mem.read16(L::kKickDirection), 0);
    EXPECT_EQ(mem.read16(L::kKickStrength), 0);
    EXPECT_EQ(mem.read16(L::kShotgunShells), 4);
    EXPECT_EQ(log.routines(), std::vector<std::uint32_t>{kSpawn});
}

}  // namespace
}  // namespace morvath::original
