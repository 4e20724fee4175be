/*
 * Checks how a pickup's kind and its two amounts change the carried loot and the weapon slots, and
 * how slots and the weapon animation are reset, selected and restarted. The fixture maps one game
 * image and reaches it through views: a test writes starting values, calls the routine on the same
 * memory and reads the result back. Steps inside a test share that image, so expectations in the
 * weapon tests build on earlier pickups, while the table of kinds clears the loot before each row.
 */
#include "original/pickups/pickup_award.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using CL = CarriedLootLayout;
namespace k = pickup_kind;

class PickupAwardTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the image must come before the
    // view onto it, and that view before the loot built on it.
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    CarriedLoot loot{mem};

    std::uint16_t availability(int slot) const { return WeaponSlotView(mem, slot).availability(); }
    void setFields(const std::map<std::uint32_t, std::uint16_t>& fields) const {
        for (const auto& [field, value] : fields) loot.setWord(field, value);
    }
};

// The rows pin sums and caps together. With 15 rounds and 8 clips, a clip of (6, 3) would give 21
// and 11 but ends at 15 and 9. Boots turn 4 into 4 * 30 = 120 ticks, so 10 becomes 130. A
// DermPatch of 200 on 32700 would reach 32900, past the signed 16-bit limit, and stays at 32767; a
// Medikit on 32767 must come down to 100 rather than wrap.
TEST_F(PickupAwardTest, EachKindRaisesItsFieldsWithItsCap) {
    struct Case {
        const char* name;
        std::uint16_t kind, a, b;
        // A field missing from before starts at zero, and one missing from after is not checked,
        // so a row that must prove a field unchanged has to list it in after.
        std::map<std::uint32_t, std::uint16_t> before, after;
    } cases[] = {
        {"9mm clip (6, 3) at 15/8 fills the clips", k::kPistolClip, 6, 3,
         {{CL::kPistolRounds, 15}, {CL::kPistolClips, 8}}, {{CL::kPistolRounds, 15}, {CL::kPistolClips, 9}}},
        {"9mm clip below the caps adds both", k::kPistolClip, 6, 3,
         {{CL::kPistolRounds, 2}, {CL::kPistolClips, 1}}, {{CL::kPistolRounds, 8}, {CL::kPistolClips, 4}}},
        {"Medikit stops at 100", k::kMedikit, 50, 0, {{CL::kHealth, 80}}, {{CL::kHealth, 100}}},
        {"Medikit adds below the cap", k::kMedikit, 15, 0, {{CL::kHealth, 40}}, {{CL::kHealth, 55}}},
        {"Adrenaline sets 200", k::kAdrenaline, 0, 0, {{CL::kHealth, 150}}, {{CL::kHealth, 200}}},
        {"DermPatch has no cap: 180 + 50", k::kDermPatch, 50, 0, {{CL::kHealth, 180}}, {{CL::kHealth, 230}}},
        {"DermPatch saturates instead of wrapping negative", k::kDermPatch, 200, 0, {{CL::kHealth, 32700}},
         {{CL::kHealth, 32767}}},
        {"Medikit on a saturated health keeps it positive", k::kMedikit, 50, 0, {{CL::kHealth, 32767}},
         {{CL::kHealth, 100}}},
        {"placed DermPatch kind 24 does nothing", k::kPlacedDermPatch, 50, 0, {{CL::kHealth, 80}}, {{CL::kHealth, 80}}},
        {"Hypo pack lifts health to 100 and starts its timer", k::kHypoPack, 0, 0, {{CL::kHealth, 30}},
         {{CL::kHealth, 100}, {CL::kHypoTimer, 900}}},
        {"Hypo pack keeps a health above 100", k::kHypoPack, 0, 0, {{CL::kHealth, 150}},
         {{CL::kHealth, 150}, {CL::kHypoTimer, 900}}},
        {"fuel always adds 100, whatever its amounts", k::kFlamethrowerFuel, 7, 9, {{CL::kFlamethrowerFuel, 20}},
         {{CL::kFlamethrowerFuel, 120}}},
        {"fuel stops at 500", k::kFlamethrowerFuel, 0, 0, {{CL::kFlamethrowerFuel, 450}},
         {{CL::kFlamethrowerFuel, 500}}},
        {"Acid vest sets armour to its amount", k::kAcidVest, 50, 0, {{CL::kArmour, 30}}, {{CL::kArmour, 50}}},
        {"Body suit sets armour, lower too", k::kBodySuit, 20, 0, {{CL::kArmour, 90}}, {{CL::kArmour, 20}}},
        {"grenades stop at 20", k::kGrenades, 15, 0, {{CL::kGrenades, 10}}, {{CL::kGrenades, 20}}},
        {"shotgun cartridges stop at 100", k::kShotgunCartridges, 30, 0, {{CL::kShotgunShells, 90}},
         {{CL::kShotgunShells, 100}}},
        {"carbine clip", k::kCarbineClip, 30, 2, {{CL::kCarbineRounds, 80}, {CL::kCarbineClips, 8}},
         {{CL::kCarbineRounds, 100}, {CL::kCarbineClips, 9}}},
        {"autogun ammunition", k::kAutogunAmmunition, 10, 1, {{CL::kAutogunRounds, 5}}, {{CL::kAutogunRounds, 15},
                                                                                      {CL::kAutogunClips, 1}}},
        {"seismic charges: no cap", k::kSeismicCharges, 3, 0, {{CL::kSeismicCharges, 200}}, {{CL::kSeismicCharges, 203}}},
        {"battery, goggles, tags and lamps count one", k::kBattery, 9, 9, {{CL::kBatteries, 2}}, {{CL::kBatteries, 3}}},
        {"identity tag", k::kIdentityTag, 5, 0, {}, {{CL::kIdentityTags, 1}}},
        {"goggles", k::kNightVisionGoggles, 5, 0, {}, {{CL::kNightVisionGoggles, 1}}},
        {"shoulder lamp", k::kShoulderLamp, 5, 0, {}, {{CL::kShoulderLamps, 1}}},
        {"boots add 30 ticks per amount", k::kBoots, 4, 0, {{CL::kBootsTimer, 10}}, {{CL::kBootsTimer, 130}}},
        {"kind 5 does nothing", k::kNothing, 50, 50, {{CL::kHealth, 80}}, {{CL::kHealth, 80}}},
        {"kinds above 25 do nothing", 26, 50, 50, {{CL::kPistolRounds, 1}}, {{CL::kPistolRounds, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are 16-bit words, hence the step of 2. Rows with an empty before rely on this
        // zero.
        for (std::uint32_t f = 0; f < CL::kSize; f += 2) loot.setWord(f, 0);
        setFields(c.before);
        givePickup(mem, c.kind, c.a, c.b);
        for (const auto& [field, value] : c.after) EXPECT_EQ(loot.word(field), value) << "field +" << field;
    }
}

TEST_F(PickupAwardTest, WeaponsAreOwnedAndSetTheirSlots) {
    resetWeaponSlots(mem);
    // 20 and 12 exceed the pistol's caps of 15 and 9. Its slot gets 0xFFFF, not a round count as
    // the shotgun and autogun slots do below.
    givePickup(mem, k::kPistol, 20, 12);
    EXPECT_EQ(loot.word(CL::kPistolRounds), 15);
    EXPECT_EQ(loot.word(CL::kPistolClips), 9);
    EXPECT_EQ(availability(0), 0xFFFF);

    givePickup(mem, k::kShotgun, 24, 0);
    EXPECT_EQ(availability(1), 24) << "the shotgun's slot holds its shells";

    // The second amount of 2 does not make the slot usable.
    givePickup(mem, k::kCarbine, 0, 2);
    EXPECT_EQ(availability(2), 0) << "no carbine rounds and no grenades";
    givePickup(mem, k::kGrenades, 3, 0);
    // The carbine is given again so that its slot is worked out with grenades in hand. The result
    // is 1, not the 3 grenades held, so the value marks the slot usable rather than counting them.
    givePickup(mem, k::kCarbine, 0, 0);
    EXPECT_EQ(availability(2), 1) << "grenades alone make the carbine slot usable";

    // 600 is capped at 500 before the slot takes it, so slot and loot agree.
    givePickup(mem, k::kFlamethrower, 600, 0);
    EXPECT_EQ(loot.word(CL::kFlamethrowerFuel), 500);
    EXPECT_EQ(availability(4), 500) << "slot 4 is the flamethrower's";

    givePickup(mem, k::kAutogun, 40, 3);
    EXPECT_EQ(availability(3), 40) << "slot 3 is the autogun's";

    // The flag comparison is exact: the repeated carbine must leave its bit set, and no other bit
    // may appear. The auto mapper shares this word with the owned weapons.
    givePickup(mem, k::kAutoMapper, 0, 0);
    EXPECT_EQ(loot.flags(), CL::kOwnsPistol | CL::kOwnsShotgun | CL::kOwnsCarbine | CL::kOwnsFlamethrower |
                                CL::kOwnsAutogun | CL::kAutoMapper);
}

TEST_F(PickupAwardTest, AmmunitionEnablesASlotOnlyForAnOwnedWeaponWithAnEmptySlot) {
    resetWeaponSlots(mem);
    givePickup(mem, k::kShotgunCartridges, 10, 0);
    EXPECT_EQ(availability(1), 0) << "shotgun not owned";

    // Ownership is written straight into the flags, so the shotgun's slot is still at 0 from the
    // reset; a shotgun pickup would have filled it with its shells.
    loot.setFlags(CL::kOwnsShotgun | CL::kOwnsAutogun);
    givePickup(mem, k::kShotgunCartridges, 10, 0);
    EXPECT_EQ(availability(1), 0xFFFF);

    // 7 differs from 0xFFFF and from the 10 rounds being added, so an overwrite with either would
    // show.
    WeaponSlotView(mem, 3).setAvailability(7);
    givePickup(mem, k::kAutogunAmmunition, 10, 0);
    EXPECT_EQ(availability(3), 7) << "a slot already available keeps its value";
}

TEST_F(PickupAwardTest, WeaponSlotRoutines) {
    // Non-zero availabilities and a current slot of 3 make the reset visible; on a clear image the
    // checks could pass without it doing anything.
    for (int n = 0; n < 5; ++n) WeaponSlotView(mem, n).setAvailability(9);
    WeaponSlotView::setCurrent(mem, 3);
    resetWeaponSlots(mem);
    EXPECT_EQ(WeaponSlotView::current(mem), 0);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(WeaponSlotView(mem, n).weaponId(), n);
        EXPECT_EQ(availability(n), 0);
    }
    // After the reset each slot's weapon id equals its number, so animation weapon 4 leads to slot
    // 4, away from the current slot 0.
    mem.write16(WeaponAnimationLayout::kWeapon, 4);
    selectCurrentWeaponSlot(mem);
    EXPECT_EQ(WeaponSlotView::current(mem), 4);
}

// A restart takes the animation state from 0 to 2 and needs three things at once: the slot equals
// the held weapon, the state is 0, and the weapon is 0, 2 or 3. In the last row the two do match,
// as -1 stored in 16 bits is 0xFFFF, but read as unsigned that is 65535, so the state must stay 0.
TEST_F(PickupAwardTest, RearmRestartsOnlyAnIdleHeldPistolCarbineOrAutogun) {
    struct Case {
        const char* name;
        std::int16_t held, state;
        std::uint16_t slot;
        std::int16_t stateAfter;
    } cases[] = {
        {"held idle pistol", 0, 0, 0, 2},
        {"held idle carbine", 2, 0, 2, 2},
        {"held idle autogun", 3, 0, 3, 2},
        {"shotgun never", 1, 0, 1, 0},
        {"flamethrower never", 4, 0, 4, 0},
        {"another weapon held", 2, 0, 0, 0},
        {"animation busy", 0, 3, 0, 3},
        {"negative slot fails the unsigned test", -1, 0, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mem.write16(WeaponAnimationLayout::kWeapon, static_cast<std::uint16_t>(c.held));
        mem.write16(WeaponAnimationLayout::kState, static_cast<std::uint16_t>(c.state));
        rearmHeldWeapon(mem, c.slot);
        EXPECT_EQ(mem.readI16(WeaponAnimationLayout::kState), c.stateAfter);
    }
}

}  // namespace
}  // namespace morvath::original
