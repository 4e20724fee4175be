/*
 * Checks the layer that handles player damage, pain sounds and the per-frame status update, and
 * passes other routines on. Calls enter through a hook chain; the layer changes health, armour and
 * timers in the memory image, and the routines it calls in turn end in a scripted recorder. Tests
 * therefore look at both the image and the recorded calls. A hit starts a pause that blocks
 * further damage until status updates have counted it down, so a test with several hits has to
 * clear the pause or let it run out.
 */
#include "original/player/player_damage.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixtures/scripted_routines.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"

namespace morvath::original {
namespace {

using Call = fixtures::ScriptedRoutines::Call;
using L = CarriedLootLayout;

class PlayerDamageTest : public ::testing::Test {
protected:
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines routines;
    // The layer is built once over the recorder and gets the memory as an argument of each call,
    // so it stays usable when a test swaps the image.
    OriginalHook chain = withPlayerDamageRuntime(routines.hook());
    CarriedLoot loot{mem};

    void damage(std::uint32_t amount, std::uint32_t kind, std::uint32_t routine = kRoutineApplyPlayerDamage) {
        chain(mem, routine, amount, kind, 0);
    }
    // The next random value will be `first` (and the one after it 3 × first + 1).
    void seedRandom(std::uint32_t first) {
        // For first = 0 the subtraction wraps to 0xFFFFFFFF. The other two words are cleared
        // because the next values depend on them as well.
        RandomState(mem).setWord(1, first - 1);
        RandomState(mem).setWord(4, 0);
        RandomState(mem).setWord(5, 0);
    }
    // Gives the sound numbers in call order and checks on the way that the two other arguments
    // have their fixed values. Pain voices go through a different routine and do not show up here.
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const auto& c : routines.callsOf(kRoutinePlaySound)) {
            EXPECT_EQ(c.a1, 0xFFFFFFFFu);
            EXPECT_EQ(c.a2, 0x3FFFu);
            out.push_back(c.a0);
        }
        return out;
    }
    // A zeroed image for the next case (views into the old one are renewed).
    void freshImage() {
        // The new image has to come first: mem and loot point into the old storage and are renewed
        // from it in this order. The recorded calls are dropped last.
        image = MappedGameData();
        mem = image.view();
        loot = CarriedLoot(mem);
        routines.clearCalls();
    }
    std::int16_t pause() const { return mem.readI16(layout::kDamagePause); }
    bool dead() const { return (mem.read32(layout::kPlayerStateFlags) & kPlayerDead) != 0; }
};

// Armour absorbs the whole hit even when it is too small: 5 armour against 20 points ends at 0
// with health still 100, and the other 15 points are lost. Health stops at 0 rather than going
// negative, so 10 minus 15 gives 0.
TEST_F(PlayerDamageTest, ArmourTakesDamageFirstThenHealth) {
    struct Case {
        const char* name;
        std::int16_t health;
        std::uint16_t armour;
        std::uint32_t amount, kind;
        std::uint8_t cheat;
        std::int16_t healthAfter;
        std::uint16_t armourAfter;
        std::vector<std::uint32_t> sounds;
        bool dead;
    } cases[] = {
        {"5 armour, 20 of kind 3: armour 0, sound 36", 100, 5, 20, 3, 0, 100, 0, {36}, false},
        {"armour left over, kind 1: no sound", 100, 50, 20, 1, 0, 100, 30, {}, false},
        {"no armour: health and sound 3", 100, 0, 20, 3, 0, 80, 0, {3}, false},
        {"health 10 taking 15 ends at 0, dead", 10, 0, 15, 1, 0, 0, 0, {3}, true},
        {"health exactly used up is dead", 15, 0, 15, 1, 0, 0, 0, {3}, true},
        {"no-damage cheat still plays 36 for kind 3 with armour", 100, 5, 20, 3, layout::kCheatNoDamage, 100, 5, {36},
         false},
        {"no-damage cheat without armour is silent", 100, 0, 20, 3, layout::kCheatNoDamage, 100, 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshImage();
        loot.setHealth(c.health);
        loot.setArmour(c.armour);
        mem.write8(layout::kCheatFlags, c.cheat);
        // A hit on health also runs the pain reaction, which may draw random numbers; the seed
        // makes each case repeatable.
        seedRandom(2);
        damage(c.amount, c.kind);
        EXPECT_EQ(loot.health(), c.healthAfter);
        EXPECT_EQ(loot.armour(), c.armourAfter);
        EXPECT_EQ(sounds(), c.sounds);
        EXPECT_EQ(dead(), c.dead);
        // The pause, the kind word and the marker are set in each of these cases, also when armour
        // or the cheat kept the health whole.
        EXPECT_EQ(pause(), 30);
        EXPECT_EQ(mem.read16(layout::kLastDamageKind), c.kind);
        EXPECT_EQ(mem.read32(layout::kDamageMarker), 0xFFFFFFFFu);
    }
}

TEST_F(PlayerDamageTest, NothingHappensDuringThePause) {
    struct Case { const char* name; std::int16_t pause, hypo; } cases[] = {
        {"damage pause running", 12, 0},
        {"hypo timer running", 0, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routines.clearCalls();
        loot.setHealth(100);
        loot.setArmour(0);
        // Both timers are written in each case, so that the pause of the first case cannot be what
        // blocks the second.
        mem.write16(layout::kDamagePause, static_cast<std::uint16_t>(c.pause));
        loot.setWord(L::kHypoTimer, static_cast<std::uint16_t>(c.hypo));
        // A value that differs from the kind passed below, so a write to the word would be
        // noticed.
        mem.write16(layout::kLastDamageKind, 77);
        damage(20, 3);
        EXPECT_EQ(loot.health(), 100);
        EXPECT_EQ(pause(), c.pause);
        EXPECT_EQ(mem.read16(layout::kLastDamageKind), 77);  // not even the kind word
        EXPECT_TRUE(routines.calls().empty());
    }
}

TEST_F(PlayerDamageTest, TheNextDamageAfterThePauseHitsHealth) {
    loot.setHealth(100);
    loot.setArmour(5);
    damage(20, 3);
    EXPECT_EQ(loot.armour(), 0);
    // Each status update takes one off the pause of 30. The first hit used up the armour, so the
    // second, after the pause, takes health from 100 to 80.
    for (int tick = 0; tick < 30; ++tick) chain(mem, kRoutineUpdatePlayerStatus, 0, 0, 0);
    EXPECT_EQ(pause(), 0);
    damage(20, 3);
    EXPECT_EQ(loot.health(), 80);
}

TEST_F(PlayerDamageTest, ModeFlagShortensThePauseAndWritesEvents) {
    mem.write8(layout::kNonCampaignModeFlag, 1);
    loot.setHealth(10);
    std::vector<std::uint16_t> events;
    // The handler runs in the middle of the damage call and so sees the event word as it is when
    // the voice plays: still 0, before the later writes.
    routines.onCall(kRoutineSoundCue, [&](const Call&) {
        events.push_back(mem.read16(layout::kPlayerEventWord));
        return 0u;
    });
    seedRandom(1);  // health below 1: (1 & 3) != 0, a pain voice
    damage(15, 2);
    EXPECT_EQ(loot.health(), 0);
    // The fatal hit ends with event 5. The hurt event, 4, is written on its own further down.
    EXPECT_EQ(mem.read16(layout::kPlayerEventWord), 5);
    EXPECT_EQ(events, std::vector<std::uint16_t>{0});  // the hurt event follows the pain reaction
    EXPECT_EQ(pause(), 8);
    chain(mem, kRoutineMarkPlayerHurtEvent, 0, 0, 0);
    EXPECT_EQ(mem.read16(layout::kPlayerEventWord), 4);
    // With the mode flag off the death routine writes nothing, so the 4 stays and does not become
    // 5.
    mem.write8(layout::kNonCampaignModeFlag, 0);
    chain(mem, kRoutineMarkPlayerDeathEvent, 0, 0, 0);
    EXPECT_EQ(mem.read16(layout::kPlayerEventWord), 4);
}

// The second draw is 3 × first + 1, which fixes its parity: first 6 gives 19, odd, so voice 12;
// first 5 gives 16, even, so silence; first 4 gives 13, so 5; first 3 gives 10, so 36. Healths 15
// and 16 lie on either side of the low-health limit.
TEST_F(PlayerDamageTest, PainReactionDependsOnHealthAndTheRandomDraws) {
    struct Case { const char* name; std::int16_t health; std::uint32_t firstDraw; std::vector<std::uint32_t> pain; } cases[] = {
        {"dying, draw & 3 != 0: 23", -5, 1, {23}},
        {"dying, draw & 3 == 0: silent", -5, 4, {}},
        {"low health: 9 without a draw", 15, 0, {9}},
        {"healthy, first > 4, second odd: 12", 16, 6, {12}},
        {"healthy, first > 4, second even: silent", 16, 5, {}},
        {"healthy, first <= 4, second odd: 5", 50, 4, {5}},
        {"healthy, first <= 4, second even: 36", 50, 3, {36}},
    };
    for (const auto& c : cases) {
        routines.clearCalls();
        loot.setHealth(c.health);
        seedRandom(c.firstDraw);
        chain(mem, kRoutinePlayerPainReaction, 0, 0, 0);
        std::vector<std::uint32_t> pain;
        for (const auto& call : routines.callsOf(kRoutineSoundCue)) pain.push_back(call.a0);
        EXPECT_EQ(pain, c.pain) << c.name;
    }
}

TEST_F(PlayerDamageTest, KickAndMarkedDamage) {
    struct Case { const char* name; std::uint16_t armour; bool kicked; } cases[] = {
        {"health hit: the view kicks", 0, true},
        {"armour hit: no kick", 50, false},
    };
    for (const auto& c : cases) {
        // The hit of the previous case left a pause of 30, which would block this one.
        mem.write16(layout::kDamagePause, 0);
        loot.setHealth(100);
        loot.setArmour(c.armour);
        loot.setWord(L::kViewKickStrength, 0);
        loot.setWord(L::kViewKickDirection, 0);
        // The second argument is the kick's direction and the third the damage kind. The kick is
        // stored only if the hit reaches health.
        chain(mem, kRoutineApplyPlayerDamageWithKick, 10, 1536, 1);
        EXPECT_EQ(loot.word(L::kViewKickStrength), c.kicked ? 128 : 0) << c.name;
        EXPECT_EQ(loot.word(L::kViewKickDirection), c.kicked ? 1536 : 0) << c.name;
    }
    mem.write16(layout::kDamagePause, 5);
    // The hits above already set the marker. It is cleared so that the check shows the marked
    // routine sets it even while a pause is running.
    mem.write32(layout::kDamageMarker, 0);
    chain(mem, kRoutineApplyPlayerDamageMarked, 10, 1, 0);
    EXPECT_EQ(mem.read32(layout::kDamageMarker), 0xFFFFFFFFu);
    // The kind is stored as 16 bits, so 0x10009 leaves 9.
    chain(mem, kRoutineSetPlayerDamageKind, 0x10009, 0, 0);
    EXPECT_EQ(mem.read16(layout::kLastDamageKind), 9);
}

// A timer at 0 stays there instead of wrapping to 0xFFFF, as the noise row shows. The damage pause
// and the night vision timer both reach 0 in this update, but just the latter counts as an item
// running out, so the flag, the routine and sound 25 come once.
TEST_F(PlayerDamageTest, StatusRoutineCountsDownTimers) {
    struct Timer { const char* name; std::uint32_t address; std::uint16_t start, after; } timers[] = {
        {"hypo timer", L::kImageOffset + L::kHypoTimer, 3, 2},
        {"damage pause", layout::kDamagePause, 1, 0},
        {"noise", L::kImageOffset + L::kNoise, 0, 0},
        {"boots timer", L::kImageOffset + L::kBootsTimer, 900, 899},
        {"lamp timer running", L::kImageOffset + L::kShoulderLampTimer, 5, 4},
        {"night vision timer ending", L::kImageOffset + L::kNightVisionTimer, 1, 0},
    };
    for (const auto& t : timers) mem.write16(t.address, t.start);
    // The update copies this byte to the address checked below.
    mem.write8(4172063, 0x42);
    chain(mem, kRoutineUpdatePlayerStatus, 0, 0, 0);
    for (const auto& t : timers) EXPECT_EQ(mem.read16(t.address), t.after) << t.name;
    EXPECT_EQ(mem.read8(2321557), 0x42);
    EXPECT_NE(mem.read32(layout::kPlayerStateFlags) & kPlayerItemTimerEnded, 0u);
    EXPECT_EQ(routines.callsOf(kRoutineItemTimerEnded), (std::vector<Call>{{kRoutineItemTimerEnded, 1, 0, 0}}));
    EXPECT_EQ(routines.callsOf(kRoutinePlaySoundOnce),
              (std::vector<Call>{{kRoutinePlaySoundOnce, 25, 0xFFFFFFFF, 0x3FFF}}));
}

TEST_F(PlayerDamageTest, StatusRoutineCallsAndTexts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing. The memory comes by
        // value, but it is a view, so their writes reach the image.
        void (*setUp)(PlayerControlMemory);
        std::vector<Call> expected;
    } cases[] = {
        {"nothing set: only the two frame routines", [](PlayerControlMemory) {},
         {{kRoutineFrameStatusB, 0, 0, 0}, {kRoutineFrameEnd, 0, 0, 0}}},
        {"render gate: the first status routine and the second text",
         [](PlayerControlMemory m) {
             m.write8(layout::kRenderGate, 1);
             m.write8(644412, 1);
             m.write32(4167912, 0x2000);
         },
         {{kRoutineFrameStatusA, 0, 0, 0}, {kRoutineFrameStatusB, 0, 0, 0}, {kRoutineDrawStatusText, 0x2000, 8, 8},
          {kRoutineFrameEnd, 0, 0, 0}}},
        {"first text needs all four conditions",
         [](PlayerControlMemory m) {
             m.write8(layout::kRenderGate, 1);
             m.write8(658578, 0x02);
             m.write8(658356, 0x20);
             m.write32(4167908, 0x1000);
         },
         {{kRoutineFrameStatusA, 0, 0, 0}, {kRoutineFrameStatusB, 0, 0, 0}, {kRoutineDrawStatusText, 0x1000, 132, 44},
          {kRoutineFrameEnd, 0, 0, 0}}},
        {"mode flag: texts move, the message is centred",
         [](PlayerControlMemory m) {
             // With the mode flag the second text moves from (8, 8) to (8, 231) and a third
             // appears at (80, 231). The message's x is 160 minus half its width of 100, so 110.
             m.write8(layout::kNonCampaignModeFlag, 1);
             m.write8(layout::kRenderGate, 1);
             m.write8(644412, 1);
             m.write16(layout::kCarriedLoot + CarriedLootLayout::kBatteries, 1);
             m.write32(4167912, 0x2000);
             m.write32(4167916, 0x3000);
             m.write32(4167920, 0x4000);
             m.write8(658631, 1);
             m.write8(4098285, 1);
         },
         {{kRoutineFrameStatusA, 0, 0, 0}, {kRoutineFrameStatusB, 0, 0, 0},
          {kRoutineDrawStatusText, 0x2000, 8, 231}, {kRoutineDrawStatusText, 0x3000, 80, 231},
          {kRoutineTextWidth, 0x4000, 0, 0}, {kRoutineDrawStatusText, 0x4000, 160 - 50, 100},
          {kRoutineModeMessageA, 7, 0, 0}, {kRoutineModeMessageB, 0, 0, 0}, {kRoutineModeMessageC, 0, 0, 0},
          {kRoutineModeFrame, 0, 0, 0}, {kRoutineFrameEnd, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        freshImage();
        routines.answer(kRoutineTextWidth, 100);
        c.setUp(mem);
        chain(mem, kRoutineUpdatePlayerStatus, 0, 0, 0);
        // Compares the complete list in order, so an extra, missing or misplaced call fails the
        // case.
        EXPECT_EQ(routines.calls(), c.expected) << c.name;
    }
    // These checks read the image left by the last case, so the mode flag case has to stay at the
    // end of the table.
    EXPECT_EQ(mem.read8(658631), 0);
    EXPECT_EQ(mem.read8(658630), 1);
    EXPECT_NE(mem.read32(layout::kPlayerStateFlags) & kPlayerModeMessageShown, 0u);
}

TEST_F(PlayerDamageTest, ForwardsOtherRoutinesAndTextsSignExtend) {
    chain(mem, 0x99999, 1, 2, 3);
    EXPECT_EQ(routines.calls(), (std::vector<Call>{{0x99999, 1, 2, 3}}));
    // Status texts pass x and y sign-extended: a message wider than the screen starts left of it.
    mem.write8(layout::kNonCampaignModeFlag, 1);
    mem.write8(layout::kRenderGate, 1);
    mem.write8(658631, 1);
    mem.write32(4167920, 0x4000);
    // Half of 400 is 200, so x = 160 - 200 = -40, which the call carries as 0xFFFFFFD8.
    routines.answer(kRoutineTextWidth, 400);
    chain(mem, kRoutineUpdatePlayerStatus, 0, 0, 0);
    EXPECT_EQ(routines.callsOf(kRoutineDrawStatusText),
              (std::vector<Call>{{kRoutineDrawStatusText, 0x4000, static_cast<std::uint32_t>(-40), 100}}));

    // An empty hook is accepted when the layer is built. It fails when the layer first calls
    // through it, here once the pause is gone and the hit on health needs another routine.
    const OriginalHook empty;
    const OriginalHook layer = withPlayerDamageRuntime(empty);
    mem.write16(layout::kDamagePause, 1);
    EXPECT_NO_THROW(layer(mem, kRoutineApplyPlayerDamage, 10, 1, 0));  // paused: calls nothing
    mem.write16(layout::kDamagePause, 0);
    EXPECT_THROW(layer(mem, kRoutineApplyPlayerDamage, 10, 3, 0), std::bad_function_call);
}

}  // namespace
}  // namespace morvath::original
