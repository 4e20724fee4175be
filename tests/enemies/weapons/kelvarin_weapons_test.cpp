#include "enemies/weapons/kelvarin_weapons.h"

#include <gtest/gtest.h>

#include "enemies/weapons/weapon_bundle.h"
#include "fixtures/error_of.h"
#include "fixtures/weapons_rig.h"
#include "original/animation/animation_state.h"

namespace morvath {
namespace {

using testing::errorOf;
using fixtures::WeaponsRig;
using L = WeaponComponentLayout;

constexpr std::uint8_t kPistolBit = 4, kShotgunBit = 8, kCarbineBit = 16, kFlameBit = 32, kAutogunBit = 64;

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
    EXPECT_EQ(w.frameGroup, rig.armoury.group(kPistol, 0).records);
    EXPECT_TRUE(w.soundQueue.empty());
    EXPECT_EQ(w.weaponName(), L"Pistol");
    EXPECT_EQ(w.reloadSound(), 12);
}

// The set-up clears the carried words from the pistol's rounds to the word after the batteries,
// both ends included, and the selection words; the words around them stay.
TEST(WeaponSetUp, ClearsEveryCarriedWordOfTheWeaponsAndNothingAround) {
    WeaponsRig rig;
    for (std::uint32_t w = L::kFirstClearedWord - 2; w <= L::kLastClearedWord + 2; w += 2) rig.setWord(w, 0x5555);
    rig.setWord(L::kSelectedWeapon, 3);
    rig.setWord(L::kWeaponSelectState, 7);
    rig.weapons.loadPanelGraphics(rig.image, rig.root.path(), false);
    EXPECT_EQ(rig.word(L::kFirstClearedWord - 2), 0x5555);
    EXPECT_EQ(rig.word(L::kLastClearedWord + 2), 0x5555);
    for (std::uint32_t w = L::kFirstClearedWord; w <= L::kLastClearedWord; w += 2) {
        const std::uint16_t expected = w == kWeaponTable[kPistol].roundsWord   ? 15
                                       : w == kWeaponTable[kPistol].clipsWord ? 2
                                                                              : 0;
        EXPECT_EQ(rig.word(w), expected) << w;
    }
    EXPECT_EQ(rig.word(L::kSelectedWeapon), 0);
    EXPECT_EQ(rig.word(L::kWeaponSelectState), 0);
}

TEST(WeaponFrames, CurrentFrameIsDecodedFromTheBundleAndCached) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    const auto& group = rig.armoury.group(kPistol, 0);
    const SpriteImage& first = w.currentFrameImage();
    const auto& expected = group.frames[0];
    ASSERT_EQ(first.width, expected.width);
    ASSERT_EQ(first.height, expected.height);
    EXPECT_EQ(first.x, expected.x);
    for (std::size_t i = 0; i < expected.indices.size(); ++i) {
        ASSERT_EQ(first.pixels[i], weaponPixelColour(w.weaponPalette, expected.indices[i])) << i;
    }
    EXPECT_EQ(first.pixels[0], 0u) << "index 0 is transparent";
    EXPECT_EQ(&w.currentFrameImage(), &first) << "a shown frame is decoded once";

    rig.ticks(1);  // idle shows its second frame
    EXPECT_EQ(w.currentFrameImage().width, group.frames[1].width);
    EXPECT_EQ(w.frameCache.size(), 2u);
}

TEST(WeaponFrames, AnOversizedRecordFailsWhenShown) {
    WeaponsRig rig;
    const auto record = rig.armoury.group(kPistol, 0).records;
    rig.setWord(record + 4, 300);
    rig.setWord(record + 6, 300);
    rig.weapons.frameCache.clear();
    EXPECT_EQ(errorOf([&] { rig.weapons.currentFrameImage(); }), "Invalid weapon frame size");
}

TEST(WeaponReload, RefillsFromClipsAfterThirtyTicks) {
    struct Case {
        const char* name;
        std::uint32_t weapon;
        std::uint16_t rounds, clips;
        int ticks;
        std::uint16_t roundsAfter, clipsAfter;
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
        if (c.weapon != kPistol) {
            ASSERT_TRUE(w.selectWeapon(c.weapon)) << c.name;
        }
        rig.setWord(kWeaponTable[c.weapon].roundsWord, c.rounds);
        rig.setWord(kWeaponTable[c.weapon].clipsWord, c.clips);
        w.refreshRounds();
        w.soundQueue.clear();
        w.startReload();
        EXPECT_EQ(w.reloadTicks != 0, c.reloads) << c.name;
        if (c.reloads) {
            EXPECT_EQ(w.animationState, kWeaponReloading) << c.name;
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
        rig.setWord(kWeaponTable[weapon].roundsWord, 0);
        w.refreshRounds();
        w.startReload();
        rig.ticks(40);
        EXPECT_EQ(w.reloadTicks, 0u) << weapon;
        EXPECT_EQ(rig.roundsOf(weapon), 0) << weapon;
        EXPECT_EQ(w.spareClips(), 0u) << weapon;
    }
}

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
    EXPECT_EQ(w.reloadTicks, 30u);
}

TEST(WeaponFire, ConsumeRoundSpendsOnlyWhenIdle) {
    WeaponsRig rig;
    auto& w = rig.weapons;
    w.consumeRound(true);
    EXPECT_EQ(w.rounds, 14u);
    w.consumeRound(true);
    EXPECT_EQ(w.rounds, 14u) << "the shot animation still runs";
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
    rig.ticks(1);
    ASSERT_EQ(w.animationState, kWeaponFiring);
    const auto object = [&] {
        const original::AnimationStateView a(rig.image, L::kAnimationObject);
        return std::vector<std::uint32_t>{a.frameRecord(), a.programCounter(), a.timer()};
    };
    const auto before = object();
    w.soundQueue.clear();
    w.consumeRound(true);
    EXPECT_EQ(rig.roundsOf(kFlamethrower), 48);
    EXPECT_EQ(w.rounds, 48u);
    EXPECT_EQ(w.flameLoop, 1);
    EXPECT_EQ(object(), before) << "the loop goes on where it was";
    EXPECT_TRUE(w.soundQueue.empty());
}

TEST(WeaponFire, FastFiringStepsTheShotTwicePerTick) {
    WeaponsRig slow, fast;
    slow.weapons.consumeRound(true);
    fast.weapons.consumeRound(true);
    slow.ticks(1, false);
    fast.ticks(1, true);
    EXPECT_EQ(slow.weapons.animationState, kWeaponFiring);
    EXPECT_EQ(fast.weapons.animationState, kWeaponIdle);
}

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
        rig.own(0xFF);
        if (c.from != kPistol) {
            ASSERT_TRUE(rig.weapons.selectWeapon(c.from));
        }
        rig.own(c.owned);
        EXPECT_EQ(rig.weapons.cycleWeapon(c.direction), c.result) << c.name;
        EXPECT_EQ(rig.weapons.weapon, c.to) << c.name;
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
    EXPECT_EQ(w.soundQueue, (std::vector<std::uint32_t>{10, 12}));
    EXPECT_EQ(w.flameLoop, 0);
}

TEST(WeaponSelect, AMissingBundleFailsAfterTheWeaponChanged) {
    WeaponsRig rig;
    rig.own(kPistolBit | kCarbineBit);
    std::filesystem::remove(rig.root.path() / "GameData/PS1/CD/GFX/PULSE.BND");
    EXPECT_NE(errorOf([&] { rig.weapons.selectWeapon(kCarbine); }).find("Missing asset: "), std::string::npos);
    EXPECT_EQ(rig.weapons.weapon, kCarbine);
    EXPECT_EQ(rig.weapons.weaponChunks.count("F001"), 1u) << "the pistol's chunks stay";
}

TEST(CoopHudState, RoundTripsAndRejectsOutOfRangeFields) {
    WeaponsRig host;
    host.own(0xFF);
    ASSERT_TRUE(host.weapons.selectWeapon(kAutogun));
    host.ticks(5);
    host.weapons.startReload();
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
        bad.rounds = 77;
        EXPECT_EQ(errorOf([&] { guest.weapons.applyCoopHudState(bad); }), "Invalid co-op HUD state") << c.name;
        EXPECT_EQ(guest.weapons.rounds, sent.rounds) << c.name << ": nothing applied";
    }
    EXPECT_EQ(errorOf([&] { CoopWeaponHudState::decode(std::vector<std::uint8_t>(43)); }), "Invalid co-op HUD state");
}

}  // namespace
}  // namespace morvath
