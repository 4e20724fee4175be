/*
 * Runs the weapon routines against a mapped memory image, mostly by routine id through the chain
 * that withWeaponRuntime builds on top of a recording hook. A routine the layer implements works
 * on the image and may call others, which then show up in the record; an id it does not implement
 * is passed down whole. The animation tests also call the select, start and update functions
 * directly, on small programs written into the image. Selecting a weapon must come first there,
 * because it sets the table address and the state that the later updates read.
 */
#include <gtest/gtest.h>

#include <array>

#include "fixtures/animation_program.h"
#include "fixtures/scripted_routines.h"
#include "original/animation/animation_state.h"
#include "original/image/image_layout.h"
#include "original/runtime/routine_ids.h"
#include "original/weapons/weapon_animation.h"
#include "original/weapons/weapon_fire.h"
#include "original/weapons/weapon_runtime.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using fixtures::commandWord;
using fixtures::frameWord;
using fixtures::writeAnimationProgram;
using Scripted = fixtures::ScriptedRoutines;
using RoutineCall = Scripted::Call;
using W = WeaponAnimationLayout;
using A = AnimationStateLayout;

// The slot routines answer with all bits set for success, not with 1, so the rows compare against
// the full word.
constexpr std::uint32_t kYes = 0xFFFFFFFF;
// Written to the animation's weapon word before a slot routine runs. It matches no weapon id in
// the rows, so finding it afterwards proves that no weapon animation was selected.
constexpr std::uint16_t kUntouched = 0x7777;

// Weapon slot routines, run through the layer by their routine ids.
TEST(WeaponSlotTest, SlotRoutinesSearchCyclicallyAndSelect) {
    using Slots = std::array<std::uint16_t, 5>;
    static constexpr Slots kWeapons{0, 1, 2, 3, 4};  // static: the local Case struct below copies it
    struct Case {
        const char* name;
        // One word per slot, nonzero when the slot can be chosen. The select-first rows end with
        // 0xFFFF in slot 0, which shows that the routine writes the word itself, even where it was
        // already 1.
        Slots availability;
        std::int16_t current;
        std::uint32_t routine;
        // Only the select routine reads this; the rows for the other routines pass 0.
        std::uint32_t a0;
        std::uint32_t result;
        std::int16_t currentAfter;
        Slots availabilityAfter;
        // The weapon id of the newly chosen slot, or kUntouched when the routine changed no slot
        // or the slot's weapon has no animation.
        std::uint16_t animatedAfter;
        // The default makes the weapon id equal to the slot number. The last row puts weapon 9 in
        // slot 1, so the slot changes but no animation is selected.
        Slots weapons = kWeapons;
    } cases[] = {
        {"next wraps from 3 to 1", {0, 1, 0, 1, 0}, 3, kRoutineNextWeaponSlot, 0, kYes, 1, {0, 1, 0, 1, 0}, 1},
        {"next searches upwards first", {1, 0, 0, 0, 1}, 2, kRoutineNextWeaponSlot, 0, kYes, 4, {1, 0, 0, 0, 1}, 4},
        {"next with only the current slot is 0", {0, 0, 1, 0, 0}, 2, kRoutineNextWeaponSlot, 0, 0, 2, {0, 0, 1, 0, 0}, kUntouched},
        {"has-other finds 1 and changes nothing", {0, 1, 0, 1, 0}, 3, kRoutineHasOtherWeaponSlot, 0, kYes, 3, {0, 1, 0, 1, 0}, kUntouched},
        {"has-other with only the current slot is 0", {0, 0, 0, 1, 0}, 3, kRoutineHasOtherWeaponSlot, 0, 0, 3, {0, 0, 0, 1, 0}, kUntouched},
        {"discard from 2 to 4 drops slot 2", {0, 0, 1, 0, 1}, 2, kRoutineDiscardWeaponSlot, 0, kYes, 4, {0, 0, 0, 0, 1}, 4},
        {"discard without another slot keeps it", {0, 0, 1, 0, 0}, 2, kRoutineDiscardWeaponSlot, 0, 0, 2, {0, 0, 1, 0, 0}, kUntouched},
        {"first slot from slot 0 leaves it available", {1, 1, 0, 0, 0}, 0, kRoutineSelectFirstWeaponSlot, 0, 0, 0, {0xFFFF, 1, 0, 0, 0}, 0},
        {"first slot from slot 3 drops slot 3", {0, 0, 0, 1, 0}, 3, kRoutineSelectFirstWeaponSlot, 0, 0, 0, {0xFFFF, 0, 0, 0, 0}, 0},
        {"select an available slot", {0, 0, 1, 0, 0}, 0, kRoutineSelectWeaponSlot, 2, kYes, 2, {0, 0, 1, 0, 0}, 2},
        {"select takes the low 16 bits", {0, 0, 1, 0, 0}, 0, kRoutineSelectWeaponSlot, 0xABCD0002, kYes, 2, {0, 0, 1, 0, 0}, 2},
        {"select an unavailable slot is 0", {1, 0, 0, 0, 0}, 0, kRoutineSelectWeaponSlot, 3, 0, 0, {1, 0, 0, 0, 0}, kUntouched},
        {"a slot without a weapon starts no animation", {0, 1, 0, 0, 0}, 0, kRoutineNextWeaponSlot, 0, kYes, 1, {0, 1, 0, 0, 0},
         kUntouched, {0, 9, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MappedGameData image;
        PlayerControlMemory mem = image.view();
        for (std::int32_t s = 0; s < 5; ++s) {
            WeaponSlotView(mem, s).setWeaponId(c.weapons[s]);
            WeaponSlotView(mem, s).setAvailability(c.availability[s]);
        }
        // The search starts after the current slot and wraps: from slot 3 with slots 1 and 3
        // available it passes 4 and 0 and stops at 1. The current slot itself does not count as
        // another one.
        WeaponSlotView::setCurrent(mem, c.current);
        mem.write16(W::kWeapon, kUntouched);
        Scripted log;
        const OriginalHook chain = withWeaponRuntime(log.hook());

        EXPECT_EQ(chain(mem, c.routine, c.a0, 0, 0), c.result);
        EXPECT_EQ(WeaponSlotView::current(mem), c.currentAfter);
        for (std::int32_t s = 0; s < 5; ++s) EXPECT_EQ(WeaponSlotView(mem, s).availability(), c.availabilityAfter[s]) << s;
        EXPECT_EQ(mem.read16(W::kWeapon), c.animatedAfter);
        // An empty record means the layer did the whole job itself, the animation selection
        // included, without passing anything to the next chain.
        EXPECT_TRUE(log.calls().empty());
    }
}

// The routines of the layer not covered above, called by id: each runs its own native, which
// reaches further routines through the layer's next chain.
TEST(WeaponLayerTest, FireUpdateAndCommandRoutinesRunTheirNatives) {
    struct Case {
        const char* name;
        std::uint32_t routine;
        std::vector<RoutineCall> calls;  // what reaches the next chain
        // The carbine row holds 0 because its burst spends three rounds, not one; its count is
        // checked apart from this word.
        std::uint32_t ammunition;        // the word that must lose one round, 0 for none
    } cases[] = {
        {"fires the pistol", kRoutineFirePistol,
         {{kRoutineSpawnPlayerProjectile, 50, 0, 0}, {kRoutineMuzzleFlash, 0, 0, 0}}, WeaponFireLayout::kPistolRounds},
        {"fires the shotgun", kRoutineFireShotgun,
         {{kRoutineSpawnPlayerProjectile, 50, 1, 0}, {kRoutineMuzzleFlash, 1, 0, 0}}, WeaponFireLayout::kShotgunShells},
        {"fires a carbine burst", kRoutineFireCarbine,
         {{kRoutineSpawnPlayerProjectile, 50, 2, 0},
          {kRoutineSpawnPlayerProjectile, 178, 2, 0},
          {kRoutineSpawnPlayerProjectile, 306, 2, 0}},
         0},
        {"updates the weapon", kRoutineUpdateWeapon, {{kRoutineFlameIdle, 0, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MappedGameData image;
        PlayerControlMemory mem = image.view();
        // The forward speed is the first argument of a spawn. The carbine adds 128 for each
        // further shot, hence 50, 178 and 306.
        mem.write16(WeaponFireLayout::kForwardSpeed, 50);
        mem.write16(WeaponFireLayout::kPistolRounds, 9);
        mem.write16(WeaponFireLayout::kShotgunShells, 9);
        mem.write16(WeaponFireLayout::kCarbineRounds, 9);
        Scripted log;
        // Without a nonzero answer the shots would count as failed, and neither the flash nor the
        // spending would be seen.
        log.answer(kRoutineSpawnPlayerProjectile, 1);
        const OriginalHook chain = withWeaponRuntime(log.hook());
        EXPECT_EQ(chain(mem, c.routine, 0, 0, 0), 0u);
        EXPECT_EQ(log.calls(), c.calls);
        // Both counters are read in every row, so a routine id wired to the wrong weapon shows up
        // as a round missing from the wrong place.
        for (const std::uint32_t word : {WeaponFireLayout::kPistolRounds, WeaponFireLayout::kShotgunShells}) {
            EXPECT_EQ(mem.read16(word), word == c.ammunition ? 8 : 9) << word;
        }
        // Three shots of the burst take 9 down to 6; the other rows must leave the carbine's
        // rounds alone.
        EXPECT_EQ(mem.read16(WeaponFireLayout::kCarbineRounds), c.routine == kRoutineFireCarbine ? 6 : 9);
    }
}

TEST(WeaponLayerTest, RunAnimationCommandsTakesTheStateFromTheFirstWord) {
    constexpr std::uint32_t kState = 0x204000, kProgram = 0x205000;
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    writeAnimationProgram(mem, kProgram, 1, {commandWord(AnimationCommand::Event, 7), frameWord(3)});
    // An animation state at an address of its own, apart from the weapon's, proves that the
    // routine works on the state named by its first argument.
    const AnimationStateView anim(mem, kState);
    // The program's words start 4 bytes in, after the part that holds the duration, so the counter
    // points at the event command.
    anim.setProgramCounter(kProgram + 4);
    Scripted log;
    const OriginalHook chain = withWeaponRuntime(log.hook());
    EXPECT_EQ(chain(mem, kRoutineRunAnimationCommands, kState, 0, 0), 0u);
    // The command takes one 2-byte word, so the counter moves from +4 to +6. The frame word there
    // is not consumed by this routine.
    EXPECT_EQ(anim.programCounter(), kProgram + 6);  // left on the frame word
    EXPECT_EQ(anim.eventArgument(), 7);
    EXPECT_TRUE(anim.hasFlag(kAnimationEvent));
    EXPECT_TRUE(log.calls().empty());
}

// Routines the weapon natives run, and those of the other layers, pass on with their words.
TEST(WeaponLayerTest, OtherRoutinesPassToTheNextChainUnchanged) {
    const std::uint32_t foreign[] = {
        kRoutineSpawnPlayerProjectile, kRoutineMuzzleFlash, kRoutineModeShotReport, kRoutinePlaySoundOnce,
        kRoutineWeaponEventReport, kRoutineFlameIdle, kRoutineUploadWeaponFrame, kRoutineDrawWeaponSprite,
        kRoutineNextRandom, kRoutineUpdateProjectiles, kRoutineResetWeaponSlots, kRoutineRearmHeldWeapon};
    for (const std::uint32_t routine : foreign) {
        SCOPED_TRACE(routine);
        MappedGameData image;
        PlayerControlMemory mem = image.view();
        Scripted log;
        // The value is one the layer would not produce by itself, so getting it back shows that
        // the next chain's answer is returned as it is.
        log.answer(routine, 0x66);
        const OriginalHook chain = withWeaponRuntime(log.hook());
        EXPECT_EQ(chain(mem, routine, 0x10, 0x20, 0x30), 0x66u);
        // Three different arguments reveal a swap or a dropped word, and the single entry shows
        // that the routine is passed on once.
        EXPECT_EQ(log.calls(), (std::vector<RoutineCall>{{routine, 0x10, 0x20, 0x30}}));
    }
}

// A weapon animation set up in the image: one table per weapon, programs and frames of our own.
class WeaponAnimationTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kFrames = 0x200000;      // 12-byte frame records
    static constexpr std::uint32_t kPrograms = 0x201000;    // 64 bytes per state
    static constexpr std::uint32_t kSprite = 0x202000;      // the weapon sprite object
    static constexpr std::uint32_t kSource = 0x202100;      // what the +32 word points at
    static constexpr std::uint32_t kColours = 0x203000;
    static constexpr std::uint16_t kWeapon = 1;

    MappedGameData image;
    // The view, the hook and the animation state all refer to members declared above them, so this
    // order of declaration matters.
    PlayerControlMemory mem = image.view();
    Scripted log;
    OriginalHook hooks = log.hook();
    AnimationStateView anim{mem, W::kAnimation};

    void SetUp() override {
        for (std::uint32_t f = 0; f < 8; ++f) {
            // The bytes differ from frame to frame, so a sprite built from the wrong record gives
            // a wrong number: frame 2 holds 12 and 22.
            mem.write8(kFrames + 12 * f + 4, static_cast<std::uint8_t>(10 + f));
            mem.write8(kFrames + 12 * f + 6, static_cast<std::uint8_t>(20 + f));
            mem.write32(kFrames + 12 * f + 8, 0x5000 + f);  // each frame has image data of its own
        }
        mem.write32(W::kAnimation + A::kSpriteObject, kSprite);
        mem.write16(kSprite, 0x1234);
        mem.write8(kSprite + 4, 3);
        mem.write32(W::kSpriteSources[kWeapon], kSource);
        mem.write16(kSource, 0x4321);
        mem.write32(W::kColourTableAddress, kColours);
        // A nonzero gate turns the flame countdown off, so its idle routine does not appear among
        // the recorded calls. Tests that need the countdown write 0 here.
        mem.write32(W::kFlameCountdownGate, 0xFFFFFFFF);
    }

    // Program of state `state`: duration, then words from word 2.
    void program(std::int16_t state, std::uint16_t duration, std::initializer_list<std::uint16_t> words) {
        // Each state has 64 bytes, so state 1 starts at 0x201040. A longer program would run into
        // the next state's.
        const std::uint32_t at = kPrograms + 64 * static_cast<std::uint32_t>(state);
        writeAnimationProgram(mem, at, duration, words);
        // A table entry is 8 bytes, the frame records' address and then the program's address, so
        // state 2 has its entry at +16.
        const std::uint32_t entry = W::kAnimationTables[kWeapon] + 8 * static_cast<std::uint32_t>(state);
        mem.write32(entry, kFrames);
        mem.write32(entry + 4, at);
    }
    std::uint32_t programOf(std::int16_t state) const { return kPrograms + 64 * static_cast<std::uint32_t>(state); }
    std::int16_t state() const { return mem.readI16(W::kState); }
    std::uint16_t shownFrame() const { return anim.frameWord(); }
};

TEST_F(WeaponAnimationTest, SelectingAWeaponStartsItsFirstFrame) {
    program(0, 2, {frameWord(3), frameWord(4)});
    // The old state and the raised flags are there to be cleared: selecting must return to state 0
    // with no flags set.
    mem.write16(W::kState, 2);
    anim.setFlags(0xFF);

    selectWeaponAnimation(mem, kWeapon);

    EXPECT_EQ(mem.read32(W::kTableAddress), W::kAnimationTables[kWeapon]);
    EXPECT_EQ(mem.read32(W::kAnimation + A::kSourceAddress), kSource);
    EXPECT_EQ(mem.read16(W::kWeapon), kWeapon);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(shownFrame(), 3);
    EXPECT_EQ(anim.frameRecord(), kFrames + 12 * 3);
    // Starting shows the first frame but leaves the counter on that frame's word, which is also
    // where the loop starts.
    EXPECT_EQ(anim.programCounter(), programOf(0) + 4);
    EXPECT_EQ(anim.loopStart(), programOf(0) + 4);
    // The timer is loaded from the program's duration, so frame 3 stays for two ticks before the
    // program moves on.
    EXPECT_EQ(anim.timer(), 2);
    EXPECT_EQ(anim.flags(), 0);
    EXPECT_EQ(mem.read8(W::kAnimation + A::kSpriteByte1), 3);
    EXPECT_EQ(mem.read16(W::kAnimation + A::kSpriteSourceWord), 0x4321);
    EXPECT_EQ(mem.read16(W::kAnimation + A::kSpriteWord6), 0x1234);
}

TEST_F(WeaponAnimationTest, AWeaponAboveFourHasNoAnimation) {
    // Opens the gate so the countdown step can run; with weapon 7 it can only call the idle
    // routine.
    mem.write32(W::kFlameCountdownGate, 0);
    selectWeaponAnimation(mem, 7);
    // A zero table address is the mark of a weapon without an animation. Starting and updating
    // both test it, while the weapon word still takes the id.
    EXPECT_EQ(mem.read32(W::kTableAddress), 0u);
    EXPECT_EQ(mem.read16(W::kWeapon), 7);

    // The whole image is copied, so a stray write anywhere by the start function is noticed and
    // not just one in the animation state.
    const auto before = std::vector<std::uint8_t>(image.bytes().begin(), image.bytes().end());
    startWeaponAnimation(mem);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image.bytes().begin()));

    updateWeapon(mem, hooks);  // only the countdown step runs
    EXPECT_EQ(log.calls(), (std::vector<RoutineCall>{{kRoutineFlameIdle, 0, 0, 0}}));
}

TEST_F(WeaponAnimationTest, FlameCountdownStepsOnlyForTheFlamethrower) {
    struct Case {
        const char* name;
        std::uint32_t gate;
        std::uint16_t weapon;
        std::int16_t countdown;
        std::int16_t countdownAfter;
        // The idle routine runs when the gate is 0 and there is nothing to count: the weapon is
        // not 4, or the countdown has reached 0. Going from 3 to 2 makes no idle call.
        std::size_t idleCalls;
    } cases[] = {
        {"flamethrower counts down", 0, 4, 3, 2, 0},
        {"flamethrower at 0 idles", 0, 4, 0, 0, 1},
        {"another weapon idles", 0, 2, 3, 3, 1},
        {"the gate disables the step", 0xFFFFFFFF, 4, 3, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log = Scripted();
        mem.write32(W::kFlameCountdownGate, c.gate);
        mem.write16(W::kWeapon, c.weapon);
        mem.write16(W::kFlameCountdown, static_cast<std::uint16_t>(c.countdown));
        // With no animation table the update ends after the countdown step, so the rows see
        // nothing else.
        mem.write32(W::kTableAddress, 0);
        updateWeapon(mem, hooks);
        EXPECT_EQ(mem.readI16(W::kFlameCountdown), c.countdownAfter);
        EXPECT_EQ(log.callsOf(kRoutineFlameIdle).size(), c.idleCalls);
    }
}

// An event raised at a frame advance stays visible until the next advance.
TEST_F(WeaponAnimationTest, EventIsSeenOnEveryTickOfItsFrame) {
    // With a duration of 3, selecting shows frame 0, and ticks 3, 6, 9 and 12 advance. Tick 3
    // passes event 5 on its way to frame 1, so the event is seen on ticks 3, 4 and 5. Event 11 is
    // passed at tick 9 and seen until tick 11.
    program(0, 3, {frameWord(0), commandWord(AnimationCommand::Event, 5), frameWord(1), frameWord(2),
                   commandWord(AnimationCommand::Event, 11), frameWord(3), frameWord(4)});
    // A negative coordinate shows that the report gets the 16-bit position sign-extended to 32
    // bits.
    mem.write16(layout::kPlayerPosition, static_cast<std::uint16_t>(-700));
    mem.write16(layout::kPlayerPosition + 4, 900);
    selectWeaponAnimation(mem, kWeapon);

    std::vector<int> soundTicks, reportTicks, silentTicks;
    for (int tick = 1; tick <= 12; ++tick) {
        // The record is emptied before each update, so whatever it holds afterwards belongs to
        // this tick alone.
        log = Scripted();
        updateWeapon(mem, hooks);
        for (const auto& c : log.callsOf(kRoutinePlaySoundOnce)) {
            (c.a0 == 5 ? soundTicks : silentTicks).push_back(tick);
            EXPECT_EQ(c.a1, 0xFFFFFFFF);
            EXPECT_EQ(c.a2, 0xFFFFFFFF);
        }
        for (const auto& c : log.callsOf(kRoutineWeaponEventReport)) {
            // Only event 5 may be reported. A report for event 11 would add ticks 9 to 11 to the
            // list and fail the comparison.
            reportTicks.push_back(tick);
            EXPECT_EQ(c, (RoutineCall{kRoutineWeaponEventReport, 5, static_cast<std::uint32_t>(-700), 900}));
        }
    }
    EXPECT_EQ(soundTicks, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(reportTicks, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(silentTicks, (std::vector<int>{9, 10, 11}));  // event 11 plays its sound, nothing else
}

TEST_F(WeaponAnimationTest, AStoppedStateReturnsToStateZeroUnlessItHolds) {
    struct Case {
        // States 1 and 3 fall back to state 0 and show its first frame, 6. States 4 and 5 hold:
        // they keep their last frame, 2, and stay stopped.
        std::int16_t state;
        std::int16_t stateAfter;
        std::uint16_t frameAfter;
    } cases[] = {{1, 0, 6}, {3, 0, 6}, {4, 4, 2}, {5, 5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        program(0, 5, {frameWord(6), frameWord(7)});
        program(c.state, 1, {frameWord(1), frameWord(2), commandWord(AnimationCommand::Stop)});
        selectWeaponAnimation(mem, kWeapon);
        // Selecting always starts state 0, so the wanted state has to be written after it and
        // started by hand.
        mem.write16(W::kState, static_cast<std::uint16_t>(c.state));
        startWeaponAnimation(mem);
        updateWeapon(mem, hooks);  // frame 2
        updateWeapon(mem, hooks);  // the stop
        EXPECT_EQ(state(), c.stateAfter);
        EXPECT_EQ(shownFrame(), c.frameAfter);
        // Returning to state 0 starts it afresh, which clears the stopped flag; only a held state
        // still carries it.
        EXPECT_EQ(anim.hasFlag(kAnimationStopped), c.stateAfter != 0);
    }
}

TEST_F(WeaponAnimationTest, SpriteIsPlacedAndUploadedOnlyWhenItsFrameChanges) {
    program(0, 3, {frameWord(2), frameWord(5)});
    // The offsets are stored as a pair of 16-bit words per weapon, 4 bytes apart, x first and then
    // y.
    mem.write16(W::kSpriteOffsets + 4 * kWeapon, 7);
    mem.write16(W::kSpriteOffsets + 4 * kWeapon + 2, 9);
    mem.write16(W::kSpriteLift, 160);
    mem.write8(W::kSpriteDrop, 3);
    selectWeaponAnimation(mem, kWeapon);
    // The upload must be answered with a nonzero value, or the update would end before the sprite
    // is drawn.
    log.answer(kRoutineUploadWeaponFrame, 1);

    updateWeapon(mem, hooks);
    // The weapon's x offset of 7 is added to 160.
    EXPECT_EQ(mem.read16(W::kAnimation + A::kSpriteScreenX), 167);
    EXPECT_EQ(mem.read16(W::kAnimation + A::kSpriteScreenY), 240 - 10 + 3 + 9);
    EXPECT_EQ(log.calls(), (std::vector<RoutineCall>{{kRoutineUploadWeaponFrame, W::kAnimation, 1, kColours},
                                                   {kRoutineDrawWeaponSprite, W::kAnimation, kColours, 0}}));
    EXPECT_EQ(mem.read8(W::kAnimation + A::kSpriteByte4), 11);   // frame 2: 12 - 1
    EXPECT_EQ(mem.read8(W::kAnimation + A::kSpriteByte12), 11);
    EXPECT_EQ(mem.read8(W::kAnimation + A::kSpriteByte9), 24);   // 3 + 22 - 1
    EXPECT_EQ(mem.read8(W::kAnimation + A::kSpriteByte13), 24);
    // The sprite takes over the image address of frame 2. This is what a later update can compare
    // with to see that the frame is unchanged.
    EXPECT_EQ(mem.read32(kSprite + WeaponSpriteLayout::kImageData), 0x5002u);

    log = Scripted();
    updateWeapon(mem, hooks);  // same frame: no upload
    EXPECT_EQ(log.routines(), std::vector<std::uint32_t>{kRoutineDrawWeaponSprite});

    // The new log has no scripted answer, so the upload yields 0. This is the third update, and
    // the duration of 3 makes it the one that advances to frame 5.
    log = Scripted();
    updateWeapon(mem, hooks);  // frame 5, and the upload is refused: the update ends there
    EXPECT_EQ(log.routines(), std::vector<std::uint32_t>{kRoutineUploadWeaponFrame});
    // After a refused upload the sprite still names the image of frame 2, not 0x5005, so it
    // matches what was last uploaded.
    EXPECT_EQ(mem.read32(kSprite + WeaponSpriteLayout::kImageData), 0x5002u);
}

TEST_F(WeaponAnimationTest, LayerAnswersTheAnimationRoutines) {
    program(0, 1, {frameWord(1), frameWord(2)});
    program(2, 1, {frameWord(4)});
    const OriginalHook chain = withWeaponRuntime(log.hook());
    EXPECT_EQ(chain(mem, kRoutineSelectWeaponAnimation, 0x10000 | kWeapon, 0, 0), 0u);  // the weapon is the low 16 bits
    EXPECT_EQ(mem.read16(W::kWeapon), kWeapon);
    EXPECT_EQ(shownFrame(), 1);
    // A duration of 1 lets a single step move from frame 1 to frame 2. The step routine takes the
    // animation state's address as its argument.
    EXPECT_EQ(chain(mem, kRoutineStepAnimation, W::kAnimation, 0, 0), 0u);
    EXPECT_EQ(shownFrame(), 2);
    // The start routine takes no argument: it reads the state from the image, so the word must be
    // written first.
    mem.write16(W::kState, 2);
    EXPECT_EQ(chain(mem, kRoutineStartWeaponAnimation, 0, 0, 0), 0u);
    EXPECT_EQ(shownFrame(), 4);
    EXPECT_TRUE(log.calls().empty());
}

}  // namespace
}  // namespace morvath::original
