/*
 * Drives the pickup routines through the hook chain, by routine id and up to three argument words.
 * withPickupRuntime answers its own ids and hands the rest to the hook it wraps, here the yard's
 * scripted routines, which record the calls that get through. The first test is one long sequence
 * on shared memory, so the order of its steps matters.
 */
#include "original/pickups/pickup_runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "fixtures/pickup_yard.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/routine_ids.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using fixtures::PickupYard;
using Call = fixtures::ScriptedRoutines::Call;

class PickupRuntimeTest : public ::testing::Test {
protected:
    PickupYard yard;
    PlayerControlMemory mem = yard.mem;
    OriginalHook chain = withPickupRuntime(yard.innermost);

    PlayerControlResult call(std::uint32_t routine, std::uint32_t a0 = 0, std::uint32_t a1 = 0, std::uint32_t a2 = 0) {
        // The copy and mem lead to the same memory: what the chain writes through one is read back
        // through the other.
        PlayerControlMemory view = mem;
        return chain(view, routine, a0, a1, a2);
    }
};

TEST_F(PickupRuntimeTest, TheLayerAnswersItsRoutinesWithTheirArguments) {
    // givePickup takes the low 16 bits of each word.
    EXPECT_EQ(call(kRoutineGivePickup, 0x10014, 0x70019, 0x3), 0u);
    // With the upper halves 1 and 7 dropped, the words read as kind 20 and amount 25.
    EXPECT_EQ(CarriedLoot(mem).health(), 25);

    const std::uint32_t r = yard.place({.kind = 7, .column = 3, .row = 3, .vx = 6});
    yard.setPlayer(yard.centreX(3), PickupYard::kKindHeight, yard.centreZ(3));
    EXPECT_EQ(call(kRoutinePlayerTouchesPickup, r), 1u);
    yard.setPlayer(0x4000, 0, 0);
    EXPECT_EQ(call(kRoutinePlayerTouchesPickup, r), 0u);
    EXPECT_EQ(call(kRoutineMovePickup, r), 0u);
    EXPECT_EQ(PickupRecordView(mem, r).x(), yard.centreX(3) + 6);

    // The update ends by copying the task's word at +24 to the task cursor.
    mem.write32(yard.task + 24, 0x1234);
    EXPECT_EQ(call(kRoutineUpdatePickups, yard.task), 0u);
    EXPECT_EQ(mem.read32(layout::kTaskCursor), 0x1234u);

    EXPECT_EQ(call(kRoutineResetWeaponSlots), 0u);
    mem.write16(WeaponAnimationLayout::kWeapon, 2);
    EXPECT_EQ(call(kRoutineSelectCurrentWeaponSlot), 0u);
    EXPECT_EQ(WeaponSlotView::current(mem), 2);
    EXPECT_EQ(call(kRoutineRearmHeldWeapon, 0xFFFF0002), 0u);
    // This 2 is the state that rearming sets, not the slot number: the ammunition test in
    // pickup_update_test.cpp gets the same 2 with weapon 0.
    EXPECT_EQ(mem.readI16(WeaponAnimationLayout::kState), 2) << "slot 2 from the low half";

    EXPECT_EQ(call(kRoutineResetPickupPool), 0u);
    EXPECT_TRUE(fixtures::activePickupAddresses(mem).empty());
    EXPECT_EQ(call(kRoutineFreePickupRecord, 0x1000), 0u);
    EXPECT_EQ(mem.read32(PickupPoolLayout::kFreeHead), 0x1000u);
}

TEST_F(PickupRuntimeTest, OtherIdsGoToNextAndTheNativesCallThroughIt) {
    yard.routines.answer(kRoutineTaskCreate, 77);
    EXPECT_EQ(call(kRoutineTaskCreate, 1, 2, 3), 77u);
    EXPECT_EQ(yard.routines.calls(), (std::vector<Call>{{kRoutineTaskCreate, 1, 2, 3}}));

    // The pool reset populates through the layer's next: the population layer is not this one.
    PickupYard placing(fixtures::LevelBuilder().size(4, 4).pickup({.kind = 20}));
    OriginalHook over = withPickupRuntime(placing.innermost);
    PlayerControlMemory view = placing.mem;
    over(view, kRoutineResetPickupPool, 0, 0, 0);
    EXPECT_EQ(placing.routines.routines(),
              (std::vector<std::uint32_t>{kRoutinePopulateLevelPickups, kRoutineResetPickupPlacement}));

    // With nothing to wrap, the layer still answers its own ids. Only a foreign id reaches the
    // empty std::function, and calling that throws.
    OriginalHook empty = withPickupRuntime(OriginalHook{});
    EXPECT_EQ(empty(view, kRoutineGivePickup, 7, 0, 0), 0u);
    EXPECT_THROW(empty(view, kRoutineTaskCreate, 0, 0, 0), std::bad_function_call);
}

}  // namespace
}  // namespace morvath::original
