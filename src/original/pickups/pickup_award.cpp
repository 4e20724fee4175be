/*
 * Applies a collected pickup to the carried loot and keeps the weapon slots in step with it.
 * givePickup changes counts and ownership bits first, then derives the slot's availability from
 * them, either directly for a weapon or through enableWeaponSlot for ammunition. The remaining
 * routines reset the slots, select the current one and restart the held weapon's animation. All
 * state lives in the image memory, so nothing is kept between calls.
 */
#include "original/pickups/pickup_award.h"

#include <algorithm>
#include <limits>

#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/weapons/weapon_animation.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using CL = CarriedLootLayout;

// field += x as 16-bit numbers; a result above `cap` (as i16) is stored as `cap`.
void addCapped(const CarriedLoot& loot, std::uint32_t field, std::uint16_t x, std::int16_t cap) {
    // The sum is cut to 16 bits before the signed comparison. With 12 rounds, 5 more and a cap of
    // 15, the sum 17 is stored as 15 and the surplus is lost.
    const auto sum = static_cast<std::uint16_t>(loot.word(field) + x);
    loot.setWord(field, static_cast<std::int16_t>(sum) > cap ? static_cast<std::uint16_t>(cap) : sum);
}

// No limit but the field's width: the sum is taken modulo 65536.
void addUncapped(const CarriedLoot& loot, std::uint32_t field, std::uint16_t x) {
    loot.setWord(field, static_cast<std::uint16_t>(loot.word(field) + x));
}

// Health is an i16 that no cap bounds for a DermPatch: the 16-bit sum saturates where the
// console's would wrap (enough patches would turn the player's health negative, i.e. dead).
void raiseHealth(const CarriedLoot& loot, std::uint16_t amount, std::int32_t cap) {
    // The amount is read as signed and the sum is formed in 32 bits, so 32760 + 10 gives 32770 and
    // is held at 32767 instead of turning negative.
    const std::int32_t sum = std::clamp<std::int32_t>(loot.health() + static_cast<std::int16_t>(amount),
                                                      std::numeric_limits<std::int16_t>::min(),
                                                      std::numeric_limits<std::int16_t>::max());
    // The cap comes after the clamp: health 90 plus 25 with a cap of 100 gives 100.
    loot.setHealth(static_cast<std::int16_t>(std::min(sum, cap)));
}

void own(const CarriedLoot& loot, std::uint16_t bit) { loot.setFlags(static_cast<std::uint16_t>(loot.flags() | bit)); }

void setAvailability(PlayerControlMemory mem, std::int32_t slot, std::uint16_t value) {
    WeaponSlotView(mem, slot).setAvailability(value);
}

// Equal to the upper bound of the clamp in raiseHealth, so the cap then changes nothing.
constexpr std::int32_t kNoCap = std::numeric_limits<std::int16_t>::max();

}  // namespace

// For weapons and their ammunition, `a` is the loaded amount and `b` the clips; kinds without
// clips ignore `b`, and several kinds ignore both. An unlisted kind changes nothing.
void givePickup(PlayerControlMemory mem, std::uint16_t kind, std::uint16_t a, std::uint16_t b) {
    namespace k = pickup_kind;
    const CarriedLoot loot(mem);
    switch (kind) {
        case k::kPistol:
            own(loot, CL::kOwnsPistol);
            addCapped(loot, CL::kPistolRounds, a, 15);
            addCapped(loot, CL::kPistolClips, b, 9);
            // The pistol's slot is opened whatever its rounds, unlike the other weapons, whose
            // availability follows their ammunition.
            setAvailability(mem, 0, 0xFFFF);
            break;
        case k::kShotgun:
            own(loot, CL::kOwnsShotgun);
            addCapped(loot, CL::kShotgunShells, a, 100);
            // Read back after the addition, so the slot gets the capped total: 90 shells plus 20
            // gives 100. A total of 0 leaves the slot at 0 until cartridges reopen it.
            setAvailability(mem, 1, loot.word(CL::kShotgunShells));
            break;
        case k::kCarbine:
            own(loot, CL::kOwnsCarbine);
            addCapped(loot, CL::kCarbineRounds, a, 100);
            addCapped(loot, CL::kCarbineClips, b, 9);
            // Rounds and grenades share slot 2, so either one makes it available; clips alone do
            // not.
            setAvailability(mem, 2, loot.word(CL::kCarbineRounds) != 0 || loot.word(CL::kGrenades) != 0 ? 1 : 0);
            break;
        case k::kFlamethrower:
            own(loot, CL::kOwnsFlamethrower);
            addCapped(loot, CL::kFlamethrowerFuel, a, 500);
            setAvailability(mem, 4, loot.word(CL::kFlamethrowerFuel));
            break;
        case k::kAutogun:
            own(loot, CL::kOwnsAutogun);
            addCapped(loot, CL::kAutogunClips, b, 9);
            addCapped(loot, CL::kAutogunRounds, a, 100);
            setAvailability(mem, 3, loot.word(CL::kAutogunRounds));
            break;
        case k::kSeismicCharges:
            addUncapped(loot, CL::kSeismicCharges, a);
            break;
        case k::kBattery:
            addUncapped(loot, CL::kBatteries, 1);
            break;
        case k::kNightVisionGoggles:
            addUncapped(loot, CL::kNightVisionGoggles, 1);
            break;
        case k::kPistolClip:
            addCapped(loot, CL::kPistolRounds, a, 15);
            addCapped(loot, CL::kPistolClips, b, 9);
            // Ammunition is stored even when the weapon is not owned; only the slot then stays
            // closed.
            enableWeaponSlot(mem, 0, CL::kOwnsPistol);
            break;
        case k::kShotgunCartridges:
            addCapped(loot, CL::kShotgunShells, a, 100);
            enableWeaponSlot(mem, 1, CL::kOwnsShotgun);
            break;
        case k::kCarbineClip:
            addCapped(loot, CL::kCarbineRounds, a, 100);
            addCapped(loot, CL::kCarbineClips, b, 9);
            enableWeaponSlot(mem, 2, CL::kOwnsCarbine);
            break;
        case k::kGrenades:
            addCapped(loot, CL::kGrenades, a, 20);
            enableWeaponSlot(mem, 2, CL::kOwnsCarbine);
            break;
        case k::kFlamethrowerFuel:  // a fixed 100 whatever the amounts
            addCapped(loot, CL::kFlamethrowerFuel, 100, 500);
            enableWeaponSlot(mem, 4, CL::kOwnsFlamethrower);
            break;
        case k::kAutogunAmmunition:
            addCapped(loot, CL::kAutogunRounds, a, 100);
            addCapped(loot, CL::kAutogunClips, b, 9);
            enableWeaponSlot(mem, 3, CL::kOwnsAutogun);
            break;
        case k::kIdentityTag:
            addUncapped(loot, CL::kIdentityTags, 1);
            break;
        case k::kAutoMapper:
            own(loot, CL::kAutoMapper);
            break;
        case k::kHypoPack:
            // Health already at 100 or more is kept, while the timer is set to 900 each time, not
            // extended.
            if (loot.health() < 100) loot.setHealth(100);
            loot.setWord(CL::kHypoTimer, 900);
            break;
        case k::kAcidVest:
        case k::kBodySuit:  // set, not added
            loot.setArmour(a);
            break;
        case k::kMedikit:
            raiseHealth(loot, a, 100);
            break;
        case k::kDermPatch:
            raiseHealth(loot, a, kNoCap);
            break;
        case k::kBoots:
            // Adds to what the field still holds: an `a` of 20 adds 600.
            addUncapped(loot, CL::kBootsTimer, static_cast<std::uint16_t>(30 * a));
            break;
        case k::kAdrenaline:
            loot.setHealth(200);
            break;
        case k::kShoulderLamp:
            addUncapped(loot, CL::kShoulderLamps, 1);
            break;
        default:  // 5, 24 and above 25
            break;
    }
}

// Only a slot at 0 is raised, so a count stored by givePickup is not overwritten. The ownership
// test keeps ammunition found before its weapon from opening the slot.
void enableWeaponSlot(PlayerControlMemory mem, std::int32_t slot, std::uint16_t ownedBit) {
    const WeaponSlotView s(mem, slot);
    if (s.availability() == 0 && (CarriedLoot(mem).flags() & ownedBit) != 0) s.setAvailability(0xFFFF);
}

// Gives each slot its own index as weapon id, and availability 0, the value that enableWeaponSlot
// looks for.
void resetWeaponSlots(PlayerControlMemory mem) {
    WeaponSlotView::setCurrent(mem, 0);
    for (std::int16_t n = 0; n < WeaponSlotLayout::kCount; ++n) {
        const WeaponSlotView s(mem, n);
        s.setWeaponId(static_cast<std::uint16_t>(n));
        s.setAvailability(0);
    }
}

void selectCurrentWeaponSlot(PlayerControlMemory mem) {
    WeaponSlotView::setCurrent(mem, mem.readI16(WeaponAnimationLayout::kWeapon));
}

// Acts only when the slot is the held weapon and the animation state is 0. Of the slot numbers,
// just 0, 2 and 3 pass. The limit is tested on the unsigned value, so 0xFFFF, which becomes -1 in
// `n`, is turned away even if the held weapon reads -1.
void rearmHeldWeapon(PlayerControlMemory mem, std::uint16_t slot) {
    const auto n = static_cast<std::int16_t>(slot);
    // The shotgun (slot 1) and the flamethrower (slot 4) keep their animation.
    if (mem.readI16(WeaponAnimationLayout::kWeapon) != n || mem.readI16(WeaponAnimationLayout::kState) != 0 ||
        slot > 3 || n == 1) {
        return;
    }
    mem.write16(WeaponAnimationLayout::kState, 2);
    startWeaponAnimation(mem);
}

}  // namespace morvath::original
