/*
 * Checks the player's weapon state: set-up, frame decoding, reloading, firing, switching and the
 * co-op HUD state a guest takes from its host. Rounds, clips, ownership and the selected weapon
 * live in a memory image, and the weapons object holds working copies beside them, so a test that
 * writes a rounds word usually calls refreshRounds before relying on the copy. rig.ticks then
 * drives reloads and animations, and the results are read from both places. Failing calls are
 * checked twice, once for their error text through errorOf and once for having changed nothing.
 * Every test builds its own rig, so damage to bundle files or words stays within one case.
 */
#include "enemies/weapons/kelvarin_weapons.h"

#include <gtest/gtest.h>

#include <functional>

#include "enemies/weapons/weapon_bundle.h"
#include "fixtures/error_of.h"
#include "fixtures/weapons_rig.h"
#include "original/animation/animation_state.h"

namespace morvath {
namespace {

using testing::errorOf;
using fixtures::WeaponsRig;
using L = WeaponComponentLayout;

// Masks for the ownership byte, joined with | when a rig owns several weapons: pistol and carbine
// give 4 | 16 = 20. The bits do not follow the cycling order, where the autogun comes before the
// flamethrower although its bit is the higher one, so a mask cannot be worked out from a weapon's
// place in the cycle.
constexpr std::uint8_t kPistolBit = 4, kShotgunBit = 8, kCarbineBit = 16, kFlameBit = 32, kAutogunBit = 64;

// The grenades, the ownership byte and the sound queue are filled with leftovers first, so the
// values read after loadPanelGraphics show that it resets them and does not merely find them at
// zero.
TEST(WeaponSetUp, LeavesThePistolAloneWithFifteenRoundsAndTwoClips) {
    WeaponsRig rig;
    rig.setWord(L::kGrenades, 7);  // cleared with the other carried words by the next set-up
    rig.own(0xFF);
    rig.weapons.soundQueue = {1, 2};
    rig.weapons.loadPanelGraphics(rig.image, rig.root.path(), false);
    auto& w = rig.weapons;
    EXPECT_EQ(rig.image.read8(L::kOwnership), kPistolBit);
    EXPECT_EQ(rig.roundsOf(kPistol), 15);
    EXPECT_EQ(rig.clipsOf(kPistol), 2);
    EXPECT_EQ(rig.word(L::kGrenades), 0);
    EXPECT_EQ(w.weapon, kPistol);
    EXPECT_EQ(w.rounds, 15u);
    EXPECT_EQ(w.animationState, kWeaponIdle);
    // frameGroup holds the image address of the frame records for a weapon and an animation state;
    // group 0 is the idle one.
    EXPECT_EQ(w.frameGroup, rig.armoury.group(kPistol, 0).records);
    EXPECT_TRUE(w.soundQueue.empty());
    EXPECT_EQ(w.weaponName(), L"Pistol");
    EXPECT_EQ(w.reloadSound(), 12);
}

// The set-up clears the carried words from the pistol's rounds to the word after the batteries,
// both ends included, and the selection words; the words around them stay.
TEST(WeaponSetUp, ClearsEveryCarriedWordOfTheWeaponsAndNothingAround) {
    WeaponsRig rig;
    // Addresses count bytes and the words are 16 bits wide, hence the step of 2. Starting one word
    // early and ending one word late puts a marker on both sides of the cleared range, which shows
    // a clear that runs too far.
    for (std::uint32_t w = L::kFirstClearedWord - 2; w <= L::kLastClearedWord + 2; w += 2) rig.setWord(w, 0x5555);
    rig.setWord(L::kSelectedWeapon, 3);
    rig.setWord(L::kWeaponSelectState, 7);
    rig.weapons.loadPanelGraphics(rig.image, rig.root.path(), false);
    EXPECT_EQ(rig.word(L::kFirstClearedWord - 2), 0x5555);
    EXPECT_EQ(rig.word(L::kLastClearedWord + 2), 0x5555);
    for (std::uint32_t w = L::kFirstClearedWord; w <= L::kLastClearedWord; w += 2) {
        // The pistol's rounds and clips lie inside the cleared range, so the set-up has to write
        // 15 and 2 after clearing. In the other order they would read 0 here.
        const std::uint16_t expected = w == kWeaponTable[kPistol].roundsWord   ? 15
                                       : w == kWeaponTable[kPistol].clipsWord ? 2
                                                                              : 0;
        EXPECT_EQ(rig.word(w), expected) << w;
    }
    EXPECT_EQ(rig.word(L::kSelectedWeapon), 0);
    EXPECT_EQ(rig.word(L::kWeaponSelectState), 0);
}

// Compares a decoded frame with the one the fixture put in the bundle, then checks the cache by
// address and by size.
TEST(WeaponFrames, CurrentFrameIsDecodedFromTheBundleAndCached) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    const auto& group = rig.armoury.group(kPistol, 0);
    const SpriteImage& first = w.currentFrameImage();
    const auto& expected = group.frames[0];
    // The sizes are asserted, not just expected, because the loop below indexes the decoded pixels
    // by the expected frame's length.
    ASSERT_EQ(first.width, expected.width);
    ASSERT_EQ(first.height, expected.height);
    EXPECT_EQ(first.x, expected.x);
    for (std::size_t i = 0; i < expected.indices.size(); ++i) {
        ASSERT_EQ(first.pixels[i], weaponPixelColour(w.weaponPalette, expected.indices[i])) << i;
    }
    EXPECT_EQ(first.pixels[0], 0u) << "index 0 is transparent";
    // The same address, not just equal pixels, shows that the second call returned the cached
    // image.
    EXPECT_EQ(&w.currentFrameImage(), &first) << "a shown frame is decoded once";

    rig.ticks(1);  // idle shows its second frame
    EXPECT_EQ(w.currentFrameImage().width, group.frames[1].width);
    // One cache entry for each of the two frames shown so far.
    EXPECT_EQ(w.frameCache.size(), 2u);
}

TEST(WeaponFrames, AnOversizedRecordFailsWhenShown) {
    WeaponsRig rig;
    const auto record = rig.armoury.group(kPistol, 0).records;
    // The changed words belong to the group's first frame record, which is the one an idle pistol
    // shows.
    rig.setWord(record + 4, 300);
    rig.setWord(record + 6, 300);
    // A cached frame is returned without being decoded, and the size check would then not run.
    // Emptying the cache makes the next call read the changed record.
    rig.weapons.frameCache.clear();
    EXPECT_EQ(errorOf([&] { rig.weapons.currentFrameImage(); }), "Invalid weapon frame size");
}

// A reload counts down 30 ticks and changes the words only at the end: a pistol with 3 rounds and
// 2 clips still has 3 and 2 after 29 ticks, and 15 and 1 after 30. The magazine is filled up, not
// added to, so a carbine with 40 rounds goes to 100 and not 140. With neither rounds nor clips the
// pistol gets a single round, so it can still fire.
TEST(WeaponReload, RefillsFromClipsAfterThirtyTicks) {
    struct Case {
        const char* name;
        std::uint32_t weapon;
        std::uint16_t rounds, clips;
        int ticks;
        std::uint16_t roundsAfter, clipsAfter;
        // Whether startReload begins a countdown at all, which is separate from whether the ticks
        // given are enough to finish it.
        bool reloads;
    } cases[] = {
        {"pistol with 3 rounds and 2 clips", kPistol, 3, 2, 30, 15, 1, true},
        {"not done after 29 ticks", kPistol, 3, 2, 29, 3, 2, true},
        {"empty pistol without clips gets one round", kPistol, 0, 0, 30, 1, 0, true},
        {"pistol with rounds but no clips does not reload", kPistol, 3, 0, 30, 3, 0, false},
        {"full pistol magazine never reloads", kPistol, 15, 2, 30, 15, 2, false},
        {"carbine refills to 100", kCarbine, 40, 1, 30, 100, 0, true},
        {"full autogun magazine never reloads", kAutogun, 100, 3, 30, 100, 3, false},
        {"autogun refills to 100 without a reload sound", kAutogun, 0, 2, 30, 100, 1, true},
    };
    for (const auto& c : cases) {
        WeaponsRig rig;
        rig.own(0xFF);
        auto& w = rig.weapons;
        // The pistol is selected from the start, and selecting the current weapon returns false,
        // which would fail the assertion.
        if (c.weapon != kPistol) {
            ASSERT_TRUE(w.selectWeapon(c.weapon)) << c.name;
        }
        rig.setWord(kWeaponTable[c.weapon].roundsWord, c.rounds);
        rig.setWord(kWeaponTable[c.weapon].clipsWord, c.clips);
        // The rounds were written straight to the image, so the working copy has to be read again
        // before startReload.
        w.refreshRounds();
        // Switching weapons queues a sound of its own; without this the comparison below would see
        // more than the reload's sound.
        w.soundQueue.clear();
        w.startReload();
        EXPECT_EQ(w.reloadTicks != 0, c.reloads) << c.name;
        if (c.reloads) {
            EXPECT_EQ(w.animationState, kWeaponReloading) << c.name;
            // The autogun reloads silently. The other weapons that reload queue the sound from
            // their table entry.
            const std::vector<std::uint32_t> sound = c.weapon == kAutogun ? std::vector<std::uint32_t>{}
                                                                          : std::vector<std::uint32_t>{kWeaponTable[c.weapon].sound};
            EXPECT_EQ(w.soundQueue, sound) << c.name;
        }
        rig.ticks(c.ticks);
        EXPECT_EQ(rig.roundsOf(c.weapon), c.roundsAfter) << c.name;
        EXPECT_EQ(rig.clipsOf(c.weapon), c.clipsAfter) << c.name;
        EXPECT_EQ(w.rounds, c.roundsAfter) << c.name;
    }
}

TEST(WeaponReload, ShotgunAndFlamethrowerNeverReload) {
    for (const std::uint32_t weapon : {kShotgun, kFlamethrower}) {
        WeaponsRig rig;
        rig.own(0xFF);
        auto& w = rig.weapons;
        ASSERT_TRUE(w.selectWeapon(weapon));
        // An empty magazine is the state in which a weapon would begin reloading by itself, so
        // this covers the automatic start as well as the direct call. The 40 ticks outlast a
        // 30-tick reload, so a refill would have shown.
        rig.setWord(kWeaponTable[weapon].roundsWord, 0);
        w.refreshRounds();
        w.startReload();
        rig.ticks(40);
        EXPECT_EQ(w.reloadTicks, 0u) << weapon;
        EXPECT_EQ(rig.roundsOf(weapon), 0) << weapon;
        EXPECT_EQ(w.spareClips(), 0u) << weapon;
    }
}

// Follows the last round from the shot to the automatic reload. The reload waits for the shot's
// animation to end, which takes two ticks here, and starts in the same tick that the weapon falls
// idle.
TEST(WeaponReload, AnEmptyMagazineReloadsByItselfOnceIdle) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    rig.setWord(kWeaponTable[kPistol].roundsWord, 1);
    w.refreshRounds();
    w.consumeRound(true);
    EXPECT_EQ(rig.roundsOf(kPistol), 0);
    EXPECT_EQ(w.animationState, kWeaponFiring);
    rig.ticks(1);  // second frame of the shot
    EXPECT_EQ(w.reloadTicks, 0u) << "no reload while the shot plays";
    rig.ticks(1);  // the shot's program ends: idle, then the reload starts
    EXPECT_EQ(w.animationState, kWeaponReloading);
    // The full count is still there, so the tick that starts the reload does not count towards it.
    EXPECT_EQ(w.reloadTicks, 30u);
}

TEST(WeaponFire, ConsumeRoundSpendsOnlyWhenIdle) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    w.consumeRound(true);
    EXPECT_EQ(w.rounds, 14u);
    w.consumeRound(true);
    EXPECT_EQ(w.rounds, 14u) << "the shot animation still runs";
    // The image word is set apart from the working copy, 9 against 14, so the next call shows
    // which of the two it goes by.
    rig.setWord(kWeaponTable[kPistol].roundsWord, 9);
    w.consumeRound(false);
    EXPECT_EQ(w.rounds, 9u) << "without spending, the rounds word is read back";
}

// Held fire on the flamethrower spends fuel on every pull while its flame loops, without
// starting the fire animation over.
TEST(WeaponFire, AFiringFlamethrowerSpendsWithoutRestartingItsLoop) {
    WeaponsRig rig;
    rig.own(kPistolBit | kFlameBit);
    auto& w = rig.weapons;
    ASSERT_TRUE(w.selectWeapon(kFlamethrower));
    rig.setWord(kWeaponTable[kFlamethrower].roundsWord, 50);
    w.refreshRounds();
    w.consumeRound(true);
    // Lets the loop run on from its start before the snapshot, so that a restart can show up as a
    // difference.
    rig.ticks(1);
    ASSERT_EQ(w.animationState, kWeaponFiring);
    // Snapshot of the frame record, program counter and timer of the animation object. Together
    // they tell where the animation stands, so equal snapshots mean the second pull left it
    // running.
    const auto object = [&] {
        const original::AnimationStateView a(rig.image, L::kAnimationObject);
        return std::vector<std::uint32_t>{a.frameRecord(), a.programCounter(), a.timer()};
    };
    const auto before = object();
    w.soundQueue.clear();
    w.consumeRound(true);
    // Two pulls from 50: the first starts the flame and leaves 49, the second comes while it burns
    // and leaves 48. A pistol would have ignored the second pull.
    EXPECT_EQ(rig.roundsOf(kFlamethrower), 48);
    EXPECT_EQ(w.rounds, 48u);
    EXPECT_EQ(w.flameLoop, 1);
    EXPECT_EQ(object(), before) << "the loop goes on where it was";
    EXPECT_TRUE(w.soundQueue.empty());
}

// A pistol shot needs two steps to end. One normal tick leaves it firing, while one fast tick
// makes both steps and reaches idle.
TEST(WeaponFire, FastFiringStepsTheShotTwicePerTick) {
    WeaponsRig slow, fast;
    slow.weapons.consumeRound(true);
    fast.weapons.consumeRound(true);
    slow.ticks(1, false);
    fast.ticks(1, true);
    EXPECT_EQ(slow.weapons.animationState, kWeaponFiring);
    EXPECT_EQ(fast.weapons.animationState, kWeaponIdle);
}

// Forward from the flamethrower gives the pistol although the autogun is owned, so the
// flamethrower is last before the wrap. Going back from the pistol therefore passes the unowned
// flamethrower before it finds the autogun. When no other weapon is owned the call returns false
// and the selection stays.
TEST(WeaponSelect, CyclingSkipsWeaponsNotOwned) {
    struct Case {
        const char* name;
        std::uint8_t owned;
        std::uint32_t from;
        std::int32_t direction;
        bool result;
        std::uint32_t to;
    } cases[] = {
        {"forward from the flamethrower wraps to the pistol", kPistolBit | kAutogunBit, kFlamethrower, 1, true, kPistol},
        {"forward from the pistol skips to the autogun", kPistolBit | kAutogunBit, kPistol, 1, true, kAutogun},
        {"back from the pistol wraps to the autogun", kPistolBit | kAutogunBit, kPistol, -1, true, kAutogun},
        {"nothing else owned", kPistolBit, kPistol, 1, false, kPistol},
    };
    for (const auto& c : cases) {
        WeaponsRig rig;
        // Everything is owned for a moment so that the starting weapon can be selected. The case's
        // own set replaces it afterwards, which lets a case start from a weapon that is no longer
        // owned.
        rig.own(0xFF);
        if (c.from != kPistol) {
            ASSERT_TRUE(rig.weapons.selectWeapon(c.from));
        }
        rig.own(c.owned);
        EXPECT_EQ(rig.weapons.cycleWeapon(c.direction), c.result) << c.name;
        EXPECT_EQ(rig.weapons.weapon, c.to) << c.name;
        // The selection is kept both in the weapons object and in an image word, and the two must
        // agree.
        EXPECT_EQ(rig.word(L::kSelectedWeapon), c.to) << c.name;
    }
}

TEST(WeaponSelect, SwitchingCancelsARunningReloadWithoutRefilling) {
    WeaponsRig rig;
    rig.own(kPistolBit | kCarbineBit);
    auto& w = rig.weapons;
    rig.setWord(kWeaponTable[kPistol].roundsWord, 3);
    rig.setWord(kWeaponTable[kCarbine].roundsWord, 40);
    rig.setWord(kWeaponTable[kCarbine].clipsWord, 2);
    w.refreshRounds();
    w.startReload();
    rig.ticks(10);
    ASSERT_EQ(w.reloadTicks, 20u);
    ASSERT_TRUE(w.selectWeapon(kCarbine));
    EXPECT_EQ(w.reloadTicks, 0u);
    // Long enough for a whole reload, so a countdown carried over to the carbine, or left running
    // for the pistol, would have changed the rounds and clips below.
    rig.ticks(30);
    EXPECT_EQ(rig.roundsOf(kPistol), 3);
    EXPECT_EQ(rig.clipsOf(kPistol), 2);
    EXPECT_EQ(rig.roundsOf(kCarbine), 40);
    EXPECT_EQ(rig.clipsOf(kCarbine), 2);
}

TEST(WeaponSelect, RefusesUnownedSelectedAndUnknownWeapons) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    EXPECT_FALSE(w.selectWeapon(kShotgun)) << "not owned";
    EXPECT_FALSE(w.selectWeapon(kPistol)) << "already selected";
    // 5 is one past the last weapon number; both calls answer false for it and do not throw.
    EXPECT_FALSE(w.selectWeapon(5));
    EXPECT_FALSE(w.ownsWeapon(5));
    rig.own(kShotgunBit | kPistolBit);
    ASSERT_TRUE(w.selectWeapon(kShotgun));
    EXPECT_EQ(w.soundQueue, std::vector<std::uint32_t>{15});
    EXPECT_EQ(w.weaponName(), L"Shotgun");
    EXPECT_EQ(w.frameGroup, rig.armoury.group(kShotgun, 0).records);
    EXPECT_EQ(w.currentFrameImage().width, rig.armoury.group(kShotgun, 0).frames[0].width);
}

TEST(WeaponSelect, SwitchingAwayFromAFiringFlamethrowerStopsTheFlameFirst) {
    WeaponsRig rig;
    rig.own(kPistolBit | kFlameBit);
    auto& w = rig.weapons;
    ASSERT_TRUE(w.selectWeapon(kFlamethrower));
    rig.setWord(kWeaponTable[kFlamethrower].roundsWord, 50);
    w.refreshRounds();
    w.consumeRound(true);
    EXPECT_EQ(w.flameLoop, 1);
    rig.ticks(3);
    EXPECT_EQ(w.animationState, kWeaponFiring) << "the flame loops until stopped";
    ASSERT_TRUE(w.selectWeapon(kPistol));
    // 12 is the pistol's own sound, so the 10 queued ahead of it comes from stopping the flame.
    // The order matters: the old weapon is shut down before the new one announces itself.
    EXPECT_EQ(w.soundQueue, (std::vector<std::uint32_t>{10, 12}));
    EXPECT_EQ(w.flameLoop, 0);
}

// The drawing state a guest shows: the weapon, its animation and its current frame's pixels.
struct Shown {
    CoopWeaponHudState hud;
    std::uint32_t selectedWord = 0;
    std::vector<std::uint32_t> sounds;
    std::vector<std::uint32_t> pixels;
    // Compares all members, so one check covers the HUD state, the selected word, the queued
    // sounds and the pixels.
    bool operator==(const Shown&) const = default;
};
// Copies everything out, so a snapshot stays valid after the rig changes. It asks for the current
// frame, which may decode it and add it to the frame cache.
Shown shown(WeaponsRig& rig) {
    return {rig.weapons.coopHudState(), rig.word(L::kSelectedWeapon), rig.weapons.soundQueue,
            rig.weapons.currentFrameImage().pixels};
}

// The new bundle has to be loaded and checked before anything of the old weapon is given up. The
// cases fail at different depths: no file, a bundle without a palette, and a palette that is too
// short.
TEST(WeaponSelect, ABundleThatFailsToLoadLeavesThePreviousWeaponWhole) {
    struct Case {
        const char* name;
        void (*damage)(WeaponsRig&);
        const char* error;  // the start of the error
    } cases[] = {
        {"missing file", [](WeaponsRig& r) { std::filesystem::remove(r.root.path() / "GameData/PS1/CD/GFX/PULSE.BND"); },
         "Missing asset: "},
        {"no palette chunk",
         [](WeaponsRig& r) {
             r.root.write("GameData/PS1/CD/GFX/PULSE.BND", fixtures::WeaponBundleWriter().chunk("F001", {1, 2}).build());
         },
         "out_of_range"},
        {"short palette chunk",
         [](WeaponsRig& r) {
             r.root.write("GameData/PS1/CD/GFX/PULSE.BND",
                          fixtures::WeaponBundleWriter().paletteBytes(fixtures::Bytes(100, 0)).build());
         },
         "out_of_range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponsRig rig;
        rig.own(kPistolBit | kCarbineBit);
        // A marker: it shows that a failed switch neither adds a sound nor empties the queue.
        rig.weapons.soundQueue = {7};
        const Shown before = shown(rig);
        c.damage(rig);
        // rfind with position 0 is a starts-with test. Only the beginning is compared because the
        // rest of the message can vary, for example with the file's path.
        EXPECT_EQ(errorOf([&] { rig.weapons.selectWeapon(kCarbine); }).rfind(c.error, 0), 0u);
        EXPECT_EQ(shown(rig), before) << "the pistol stays selected with its own bundle";
        // The pixels above may come from the frame cache, so the loaded chunks are looked at as
        // well.
        EXPECT_EQ(rig.weapons.weaponChunks.count("F001"), 1u);
    }
}

// Each weapon reads the bundle the disc names it by: without that one file its selection fails,
// naming the file.
TEST(WeaponSelect, EachWeaponReadsTheBundleTheDiscNamesIt) {
    struct Case {
        std::uint32_t weapon;
        std::uint8_t bit;
        const char* bundle;
    } cases[] = {
        {kShotgun, kShotgunBit, "SHOTGUN.BND"},
        {kCarbine, kCarbineBit, "PULSE.BND"},
        {kAutogun, kAutogunBit, "SMART.BND"},
        {kFlamethrower, kFlameBit, "FLAME.BND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        WeaponsRig rig;
        rig.own(kPistolBit | c.bit);
        EXPECT_TRUE(rig.weapons.selectWeapon(c.weapon));
        // Going back to the pistol is needed because selecting the current weapon is refused
        // before any file matters. The later failure also shows that a switch reads the file
        // again, even for a bundle that loaded a moment ago.
        ASSERT_TRUE(rig.weapons.selectWeapon(kPistol));
        std::filesystem::remove(rig.root.path() / "GameData/PS1/CD/GFX" / c.bundle);
        const std::string error = errorOf([&] { rig.weapons.selectWeapon(c.weapon); });
        EXPECT_EQ(error.rfind("Missing asset: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.bundle), std::string::npos) << error;
    }
}

// A state must survive encoding, decoding and being applied to another rig unchanged, and a bad
// one must be refused before the first field is stored.
TEST(CoopHudState, RoundTripsAndRejectsOutOfRangeFields) {
    WeaponsRig host;
    host.own(0xFF);
    ASSERT_TRUE(host.weapons.selectWeapon(kAutogun));
    host.ticks(5);
    host.weapons.startReload();
    // 300 is the largest reload count accepted; the first case below fails with 301.
    host.weapons.reloadTicks = 300;
    const CoopWeaponHudState sent = host.weapons.coopHudState();
    const auto bytes = sent.encode();
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(CoopWeaponHudState::decode(bytes), sent);

    WeaponsRig guest;
    guest.own(0xFF);
    guest.weapons.applyCoopHudState(CoopWeaponHudState::decode(bytes));
    EXPECT_EQ(guest.weapons.coopHudState(), sent);
    EXPECT_EQ(guest.weapons.weaponName(), L"Autogun");
    // The guest has just gone from the pistol to the autogun, yet taking over a host's state
    // queues no sound, unlike selectWeapon.
    EXPECT_TRUE(guest.weapons.soundQueue.empty());

    struct Case {
        const char* name;
        void (*change)(CoopWeaponHudState&);
    } cases[] = {
        {"reload ticks 301", [](CoopWeaponHudState& h) { h.reloadTicks = 301; }},
        {"weapon 5", [](CoopWeaponHudState& h) { h.weapon = 5; }},
        {"animation state 4", [](CoopWeaponHudState& h) { h.animationState = 4; }},
        {"tracker step 8", [](CoopWeaponHudState& h) { h.trackerStep = 8; }},
    };
    for (const auto& c : cases) {
        CoopWeaponHudState bad = sent;
        c.change(bad);
        // 77 is within the autogun's limit of 100, so it is not what gets the state refused. It
        // only differs from the sent rounds, so a state applied in part would show.
        bad.rounds = 77;
        EXPECT_EQ(errorOf([&] { guest.weapons.applyCoopHudState(bad); }), "Invalid co-op HUD state") << c.name;
        EXPECT_EQ(guest.weapons.rounds, sent.rounds) << c.name << ": nothing applied";
    }
    // One byte short of the 44 that encode produces.
    EXPECT_EQ(errorOf([&] { CoopWeaponHudState::decode(std::vector<std::uint8_t>(43)); }), "Invalid co-op HUD state");
}

// The host is a peer: a state no host of this game could send is refused whole, and the guest
// goes on drawing its own weapon.
TEST(CoopHudState, AHostileStateIsRefusedAndTheGuestKeepsDrawingItsOwnWeapon) {
    WeaponsRig host;
    host.own(kPistolBit | kAutogunBit | kFlameBit);
    ASSERT_TRUE(host.weapons.selectWeapon(kAutogun));
    host.setWord(kWeaponTable[kAutogun].roundsWord, 60);
    host.weapons.refreshRounds();
    host.weapons.consumeRound(true);  // firing: state 1
    const CoopWeaponHudState sent = host.weapons.coopHudState();
    ASSERT_EQ(sent.animationState, kWeaponFiring);

    WeaponsRig guest;
    guest.own(kPistolBit | kAutogunBit | kFlameBit);
    const auto& armoury = guest.armoury;
    // The three errors come from checks made in this order: ranges, ownership, animation tables. A
    // weapon of 0xFFFFFFFF is reported as out of range and not as unowned, and an unowned carbine
    // is reported as such although the autogun's frame group does not fit it either.
    constexpr const char* kRange = "Invalid co-op HUD state";
    constexpr const char* kUnowned = "Co-op HUD state names a weapon this player does not own";
    constexpr const char* kTables = "Co-op HUD animation is not in the weapon's tables";
    struct Case {
        const char* name;
        // A std::function, since some cases capture the armoury to look up addresses, which a
        // plain function pointer could not do.
        std::function<void(CoopWeaponHudState&)> change;
        const char* error;
    } cases[] = {
        {"a weapon the guest does not own", [](CoopWeaponHudState& h) { h.weapon = kCarbine; }, kUnowned},
        {"a frame group outside every table", [](CoopWeaponHudState& h) { h.frameGroup = 0x7FFFF0; }, kTables},
        {"a frame group past the image", [](CoopWeaponHudState& h) { h.frameGroup = 0xFFFFFFFF; }, kTables},
        {"a program inside the group's frames", [](CoopWeaponHudState& h) { h.animationProgram = h.frameGroup; }, kTables},
        {"another state's entry", [&](CoopWeaponHudState& h) { h.frameGroup = armoury.group(kAutogun, 0).records; },
         kTables},
        {"another weapon's entry",
         [&](CoopWeaponHudState& h) {
             // Frame group and program match each other and the firing state, but belong to the
             // pistol. The tables are therefore searched for the named weapon only.
             h.frameGroup = armoury.group(kPistol, 1).records;
             h.animationProgram = armoury.group(kPistol, 1).program;
         },
         kTables},
        {"a state the weapon lacks (launch)", [](CoopWeaponHudState& h) { h.animationState = kWeaponLaunching; },
         kTables},
        {"the largest rounds", [](CoopWeaponHudState& h) { h.rounds = 0xFFFFFFFF; }, kRange},
        {"rounds above the autogun's 100", [](CoopWeaponHudState& h) { h.rounds = 101; }, kRange},
        {"the largest tracker pause", [](CoopWeaponHudState& h) { h.trackerPause = 0xFFFFFFFF; }, kRange},
        {"a tracker pause above its rest", [](CoopWeaponHudState& h) { h.trackerPause = 33; }, kRange},
        {"the largest tracker delay", [](CoopWeaponHudState& h) { h.trackerDelay = 0xFFFFFFFF; }, kRange},
        {"a flame loop on the autogun", [](CoopWeaponHudState& h) { h.flameLoop = 1; }, kRange},
        {"the largest reload count", [](CoopWeaponHudState& h) { h.reloadTicks = 0xFFFFFFFF; }, kRange},
        {"the largest weapon", [](CoopWeaponHudState& h) { h.weapon = 0xFFFFFFFF; }, kRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the valid state, so the error can only come from its own
        // change.
        CoopWeaponHudState bad = sent;
        c.change(bad);
        const Shown before = shown(guest);
        EXPECT_EQ(errorOf([&] { guest.weapons.applyCoopHudState(bad); }), c.error);
        EXPECT_EQ(shown(guest), before) << "nothing changed";
        EXPECT_EQ(guest.weapons.weaponName(), L"Pistol");
    }

    // What a host does send passes, at every bound.
    struct Good {
        const char* name;
        std::function<void(CoopWeaponHudState&)> change;
    } goods[] = {
        {"as sent", [](CoopWeaponHudState&) {}},
        {"a full magazine", [](CoopWeaponHudState& h) { h.rounds = 100; }},
        {"a tracker at the start of its rest", [](CoopWeaponHudState& h) { h.trackerPause = 32; h.trackerDelay = 1; }},
        // The tick count only picks the ticks the tracker moves on; a long level reaches any value.
        {"the largest tick count", [](CoopWeaponHudState& h) { h.tickCount = 0xFFFFFFFF; }},
        {"a firing flamethrower",
         [&](CoopWeaponHudState& h) {
             // Weapon, frame group and program have to change together or the table check refuses
             // the state. The animation state stays at firing from the sent one, which is why
             // group 1 is used.
             h.weapon = kFlamethrower;
             h.frameGroup = armoury.group(kFlamethrower, 1).records;
             h.animationProgram = armoury.group(kFlamethrower, 1).program;
             // The rounds limit depends on the weapon: 500 passes here, while the autogun is
             // refused at 101.
             h.rounds = 500;
             h.flameLoop = 1;
         }},
    };
    for (const auto& g : goods) {
        SCOPED_TRACE(g.name);
        CoopWeaponHudState good = sent;
        g.change(good);
        guest.weapons.applyCoopHudState(good);
        EXPECT_EQ(guest.weapons.coopHudState(), good);
    }
    EXPECT_EQ(guest.weapons.weaponName(), L"Flamethrower");
    EXPECT_EQ(guest.weapons.currentFrameImage().width, armoury.group(kFlamethrower, 0).frames[0].width)
        << "the switch drew the flamethrower's own frames";
}

// A guest whose copy of the next weapon's bundle fails keeps drawing the weapon it had.
TEST(CoopHudState, AWeaponWhoseBundleFailsIsRefusedWithNothingChanged) {
    WeaponsRig host;
    host.own(kPistolBit | kShotgunBit);
    ASSERT_TRUE(host.weapons.selectWeapon(kShotgun));
    WeaponsRig guest;
    // The guest owns the shotgun, so the ownership check passes and the missing bundle is what
    // stops the state.
    guest.own(kPistolBit | kShotgunBit);
    std::filesystem::remove(guest.root.path() / "GameData/PS1/CD/GFX/SHOTGUN.BND");
    const Shown before = shown(guest);
    EXPECT_EQ(errorOf([&] { guest.weapons.applyCoopHudState(host.weapons.coopHudState()); }).rfind("Missing asset: ", 0),
              0u);
    EXPECT_EQ(shown(guest), before);
}

}  // namespace
}  // namespace morvath
