/*
 * Runs the walk over the active pickup list and checks what the player takes, what stays and what
 * other routines are told. The fixture stands the player in cell (3, 3), so a pickup from
 * placeAtPlayer is touched, while those the tests put in other cells are out of reach.
 * updatePickups changes loot, lists and weapon state in memory, and passes drawing, sounds,
 * messages and mode reports to the scripted routines, whose call record the tests read. The pickup
 * placed last heads the list and is walked first.
 */
#include "original/pickups/pickup_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "fixtures/pickup_yard.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/routine_ids.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using CL = CarriedLootLayout;
using fixtures::PickupYard;
namespace k = pickup_kind;

class PickupUpdateTest : public ::testing::Test {
protected:
    PickupYard yard;
    PlayerControlMemory mem = yard.mem;
    CarriedLoot loot{mem};

    PickupUpdateTest() { yard.setPlayer(yard.centreX(3), PickupYard::kKindHeight, yard.centreZ(3)); }

    std::uint32_t placeAtPlayer(std::uint8_t kind, std::uint8_t a = 0, std::uint8_t b = 0) {
        return yard.place({.kind = kind, .amountA = a, .amountB = b, .column = 3, .row = 3});
    }
    void update() { updatePickups(mem, yard.task, yard.innermost); }
    std::vector<std::uint32_t> drawn() const {
        std::vector<std::uint32_t> out;
        for (const auto& c : yard.routines.callsOf(kRoutineDrawPickup)) out.push_back(c.a0);
        return out;
    }
};

TEST_F(PickupUpdateTest, KindRulesDecideWhatIsTaken) {
    // Ammunition with rounds and clips is taken when either has room: the clip (6, 3) at 15 rounds
    // and 8 clips is taken for the clips alone, and 8 + 3 is cut to 9. A vest sets the armour
    // instead of adding to it, so 30 becomes 50 and not 80. Weapons and batteries are taken
    // without a test for room.
    struct Case {
        const char* name;
        std::uint8_t kind, a, b;
        std::map<std::uint32_t, std::uint16_t> loot;
        bool taken;
        std::map<std::uint32_t, std::uint16_t> after;
    } cases[] = {
        {"9mm clip (6, 3) at 15/8 is taken and leaves 15/9", k::kPistolClip, 6, 3,
         {{CL::kPistolRounds, 15}, {CL::kPistolClips, 8}}, true, {{CL::kPistolRounds, 15}, {CL::kPistolClips, 9}}},
        {"9mm clip at 15/9 stays on the floor", k::kPistolClip, 6, 3, {{CL::kPistolRounds, 15}, {CL::kPistolClips, 9}},
         false, {{CL::kPistolRounds, 15}, {CL::kPistolClips, 9}}},
        {"Medikit at health 100 stays", k::kMedikit, 25, 0, {{CL::kHealth, 100}}, false, {{CL::kHealth, 100}}},
        {"Medikit at 99 is taken", k::kMedikit, 25, 0, {{CL::kHealth, 99}}, true, {{CL::kHealth, 100}}},
        {"Adrenaline at 150 gives 200", k::kAdrenaline, 0, 0, {{CL::kHealth, 150}}, true, {{CL::kHealth, 200}}},
        {"Adrenaline at 200 stays", k::kAdrenaline, 0, 0, {{CL::kHealth, 200}}, false, {{CL::kHealth, 200}}},
        {"DermPatch at 180 + 50 gives 230", k::kDermPatch, 50, 0, {{CL::kHealth, 180}}, true, {{CL::kHealth, 230}}},
        {"Acid vest 50 at armour 50 stays", k::kAcidVest, 50, 0, {{CL::kArmour, 50}}, false, {{CL::kArmour, 50}}},
        {"Acid vest 50 at armour 30 sets 50", k::kAcidVest, 50, 0, {{CL::kArmour, 30}}, true, {{CL::kArmour, 50}}},
        {"fuel at 499 is taken and adds 100 up to 500", k::kFlamethrowerFuel, 0, 0, {{CL::kFlamethrowerFuel, 499}},
         true, {{CL::kFlamethrowerFuel, 500}}},
        {"fuel at 500 stays", k::kFlamethrowerFuel, 0, 0, {{CL::kFlamethrowerFuel, 500}}, false, {}},
        {"grenades at 20 stay", k::kGrenades, 5, 0, {{CL::kGrenades, 20}}, false, {}},
        {"shells at 100 stay", k::kShotgunCartridges, 5, 0, {{CL::kShotgunShells, 100}}, false, {}},
        {"carbine clip with rounds full but clips short", k::kCarbineClip, 5, 1,
         {{CL::kCarbineRounds, 100}, {CL::kCarbineClips, 3}}, true, {{CL::kCarbineClips, 4}}},
        {"autogun ammunition full stays", k::kAutogunAmmunition, 5, 1,
         {{CL::kAutogunRounds, 100}, {CL::kAutogunClips, 9}}, false, {}},
        {"a weapon is taken even owned and full", k::kShotgun, 10, 0,
         {{CL::kFlags, CL::kOwnsShotgun}, {CL::kShotgunShells, 100}}, true, {{CL::kShotgunShells, 100}}},
        {"the auto mapper once", k::kAutoMapper, 0, 0, {{CL::kFlags, CL::kAutoMapper}}, false, {}},
        {"a battery always", k::kBattery, 0, 0, {{CL::kBatteries, 900}}, true, {{CL::kBatteries, 901}}},
        {"kind 5 never", k::kNothing, 0, 0, {}, false, {}},
        {"kind 24 never", k::kPlacedDermPatch, 10, 0, {}, false, {}},
        {"kind 26 never", 26, 0, 0, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are 16-bit words, two bytes apart. All are cleared first, so that nothing
        // taken in an earlier row counts in this one.
        for (std::uint32_t f = 0; f < CL::kSize; f += 2) loot.setWord(f, 0);
        for (const auto& [field, value] : c.loot) loot.setWord(field, value);
        const std::uint32_t r = placeAtPlayer(c.kind, c.a, c.b);
        yard.routines.clearCalls();
        update();
        EXPECT_EQ(fixtures::activePickupAddresses(mem).empty(), c.taken);
        for (const auto& [field, value] : c.after) EXPECT_EQ(loot.word(field), value) << "field +" << field;
        if (c.taken) {
            EXPECT_EQ(fixtures::freePickupAddresses(mem).front(), r) << "back on the free list";
            EXPECT_TRUE(drawn().empty());
        } else {
            EXPECT_EQ(drawn(), std::vector<std::uint32_t>{r}) << "a pickup left lying is drawn";
            EXPECT_EQ(yard.sounds(), std::vector<std::uint32_t>{});
            // Left on the list, a refused pickup would be walked again in the next row and spoil
            // its check for an empty list.
            yard.remove(r);
        }
    }
}

TEST_F(PickupUpdateTest, SoundAndSlotCarryOverToLaterPickupsOfTheWalk) {
    // The walk runs from the head: the Battery placed first is reached last.
    placeAtPlayer(k::kBattery);
    // The shotgun is walked first and sets sound 15. The battery sets no sound of its own and
    // plays whatever the walk set last.
    placeAtPlayer(k::kShotgun, 8);
    update();
    EXPECT_EQ(yard.sounds(), (std::vector<std::uint32_t>{15, 15}));
    EXPECT_EQ(yard.routines.callsOf(kRoutinePlaySound)[0], (fixtures::ScriptedRoutines::Call{kRoutinePlaySound, 15, 0xFFFFFFFF, 0x3FFF}));

    // A battery alone plays the walk's first sound, 40.
    yard.routines.clearCalls();
    placeAtPlayer(k::kBattery);
    // This plays 40 and not the 15 of the walk before, because the sound starts afresh with each
    // update.
    update();
    EXPECT_EQ(yard.sounds(), std::vector<std::uint32_t>{40});

    // A kind rule that refuses still sets the sound for the next pickup.
    yard.routines.clearCalls();
    // With 20 grenades the grenade pickup is refused, yet it leaves sound 7 behind for the
    // battery. Only one sound is played, as a refused pickup plays none.
    loot.setWord(CL::kGrenades, 20);
    placeAtPlayer(k::kBattery);
    placeAtPlayer(k::kGrenades, 5);
    update();
    EXPECT_EQ(yard.sounds(), std::vector<std::uint32_t>{7});
}

TEST_F(PickupUpdateTest, StateFlag0x20TakesNothing) {
    mem.write32(layout::kPlayerStateFlags, 0x20);
    const std::uint32_t a = placeAtPlayer(k::kBattery);
    const std::uint32_t b = placeAtPlayer(k::kShotgun, 8);
    update();
    EXPECT_EQ(fixtures::activePickupAddresses(mem), (std::vector<std::uint32_t>{b, a}));
    EXPECT_EQ(loot.batteries(), 0);
    EXPECT_TRUE(yard.sounds().empty());
    EXPECT_EQ(drawn(), (std::vector<std::uint32_t>{b, a}));
}

TEST_F(PickupUpdateTest, TakingOneKeepsTheRestOfTheListAndItsLinks) {
    const std::uint32_t far = yard.place({.kind = k::kBattery, .column = 6, .row = 6});
    // Placed second of three, so it is taken from the middle of the list, where its two neighbours
    // have to be joined.
    const std::uint32_t near = placeAtPlayer(k::kBattery);
    const std::uint32_t far2 = yard.place({.kind = k::kBattery, .column = 1, .row = 1});
    // Read after the placements, which take records off the free list themselves, and before the
    // update that puts one back.
    const std::uint32_t freeHead = mem.read32(PickupPoolLayout::kFreeHead);
    update();
    EXPECT_EQ(fixtures::activePickupAddresses(mem), (std::vector<std::uint32_t>{far2, far}));
    EXPECT_EQ(drawn(), (std::vector<std::uint32_t>{far2, far}));
    EXPECT_EQ(loot.batteries(), 1);
    EXPECT_EQ(PickupRecordView(mem, near).previous(), 0u);
    EXPECT_EQ(mem.read32(PickupPoolLayout::kFreeHead), near);
    EXPECT_EQ(PickupRecordView(mem, near).next(), freeHead) << "pushed on the free list";
}

TEST_F(PickupUpdateTest, AmmunitionRearmsTheHeldWeaponAndTheTaskCursorMovesOn) {
    // Weapon 0 is held and the pistol clip feeds it, so the update rearms it and its state goes
    // from 0 to 2.
    mem.write16(WeaponAnimationLayout::kWeapon, 0);
    mem.write16(WeaponAnimationLayout::kState, 0);
    mem.write32(layout::kTaskCursor, 0);
    placeAtPlayer(k::kPistolClip, 5, 1);
    update();
    EXPECT_EQ(mem.readI16(WeaponAnimationLayout::kState), 2);
    EXPECT_EQ(mem.read32(layout::kTaskCursor), PickupYard::kTaskNext);

    // Back to 0 to show that the clip's slot does not outlive its walk: if it did, this update
    // would rearm the weapon again.
    mem.write16(WeaponAnimationLayout::kState, 0);
    placeAtPlayer(k::kShotgun, 5);  // sets no slot: nothing to rearm
    update();
    EXPECT_EQ(mem.readI16(WeaponAnimationLayout::kState), 0);
}

TEST_F(PickupUpdateTest, TheMessageWordComesThroughTheKindsTable) {
    // The lookup takes two steps: the table holds an address for each kind, and the word stored at
    // that address is what the message routine gets, not the address.
    mem.write32(PickupPoolLayout::kMessageWords + 4 * k::kBattery, 0x200000);
    mem.write32(0x200000, 0xCAFE);
    placeAtPlayer(k::kBattery);
    update();
    EXPECT_EQ(yard.routines.routines(), (std::vector<std::uint32_t>{kRoutinePickupMessage, kRoutinePlaySound}));
    EXPECT_EQ(yard.routines.callsOf(kRoutinePickupMessage)[0].a0, 0xCAFEu);
}

TEST_F(PickupUpdateTest, ModeRulesHideOrReportTakenPickups) {
    // With both flags on, the player still gets the battery, but its record is hidden and marked
    // in the taken tables instead of going back to the free list.
    mem.write8(layout::kNonCampaignModeFlag, 1);
    mem.write8(layout::kNonCampaignModeCompanion, 1);
    const std::uint32_t r = placeAtPlayer(k::kBattery);
    update();
    EXPECT_EQ(fixtures::activePickupAddresses(mem), std::vector<std::uint32_t>{r}) << "stays on the list";
    EXPECT_TRUE(PickupRecordView(mem, r).hidden());
    EXPECT_EQ(loot.batteries(), 1);
    // 127 is the record's index in the pool: the first placement takes the last record.
    EXPECT_EQ(mem.read8(PickupPoolLayout::kTakenFlags + 127), 1);
    EXPECT_EQ(mem.read8(PickupPoolLayout::kTakenKinds + 127), k::kBattery);
    EXPECT_EQ(yard.routines.callsOf(kRoutineModePickupPlaced).back(),
              (fixtures::ScriptedRoutines::Call{kRoutineModePickupPlaced, 127, r, 0}));

    // Without the companion flag the mode routine alone hears of it.
    mem.write8(layout::kNonCampaignModeCompanion, 0);
    yard.routines.clearCalls();
    // This one gets record 126. It is reported but neither given nor hidden, so the batteries stay
    // at 1, and this walk does not draw it. The hidden battery from before is not taken a second
    // time.
    const std::uint32_t s = placeAtPlayer(k::kBattery);
    update();
    EXPECT_EQ(yard.routines.routines(), (std::vector<std::uint32_t>{kRoutineModePickupTaken, kRoutineDrawPickup}))
        << "the new one is reported, the hidden one drawn (the draw routine tests the hiding)";
    EXPECT_EQ(yard.routines.callsOf(kRoutineModePickupTaken)[0].a0, 126u);
    EXPECT_FALSE(PickupRecordView(mem, s).hidden());
    EXPECT_EQ(loot.batteries(), 1);
}

}  // namespace
}  // namespace morvath::original
