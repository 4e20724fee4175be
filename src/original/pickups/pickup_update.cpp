/*
 * Runs one tick over the active pickups as a single walk of a linked list. Each record is moved
 * first, then tested for the player's touch, then judged by its kind's rule, and ends up taken or,
 * if the render gate allows, drawn. A small walk state passes the chosen sound and weapon slot
 * from the rule on to the taking and the rearming. Taking splits three ways on the two mode flags,
 * and only the campaign way frees the record here.
 */
#include "original/pickups/pickup_update.h"

#include "original/image/image_layout.h"
#include "original/pickups/pickup_award.h"
#include "original/pickups/pickup_motion.h"
#include "original/pickups/pickup_pool.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using CL = CarriedLootLayout;

// Heard when a pickup is taken before any rule in the walk has chosen another sound, such as a
// medikit touched first.
constexpr std::uint32_t kFirstSound = 40;
constexpr std::int32_t kNoSlot = -1;

// What one walk carries from pickup to pickup.
struct WalkState {
    std::uint32_t sound = kFirstSound;
    std::int32_t slot = kNoSlot;
};

// The kind's rule: sets the walk's sound and slot (before its test, so they change even when the
// pickup stays) and answers whether the pickup is taken.
bool kindRuleTakes(PlayerControlMemory mem, const PickupRecordView& r, WalkState& walk) {
    namespace k = pickup_kind;
    const CarriedLoot loot(mem);
    const auto below = [&](std::uint32_t field, std::int32_t limit) {
        return static_cast<std::int16_t>(loot.word(field)) < limit;
    };
    const auto set = [&](std::uint32_t sound, std::int32_t slot) {
        walk.sound = sound;
        walk.slot = slot;
    };
    switch (r.kind()) {
        case k::kPistol: walk.sound = 12; return true;
        case k::kShotgun: walk.sound = 15; return true;
        case k::kCarbine: walk.sound = 5; return true;
        case k::kFlamethrower: walk.sound = 10; return true;
        case k::kAutogun: walk.sound = 18; return true;
        // These kinds are taken whatever the player holds and leave the walk state alone, so a
        // battery taken after a shotgun plays sound 15.
        case k::kSeismicCharges:
        case k::kBattery:
        case k::kNightVisionGoggles:
        case k::kIdentityTag:
        case k::kHypoPack:
        case k::kDermPatch:
        case k::kBoots:
        case k::kShoulderLamp:
            return true;
        case k::kPistolClip:
            set(12, 0);
            // Room in either count is enough: 15 rounds with 8 clips is taken, 15 with 9 stays.
            return below(CL::kPistolRounds, 15) || below(CL::kPistolClips, 9);
        case k::kShotgunCartridges:
            set(15, 1);
            return below(CL::kShotgunShells, 100);
        case k::kCarbineClip:
            set(5, 2);
            return below(CL::kCarbineRounds, 100) || below(CL::kCarbineClips, 9);
        case k::kGrenades:
            walk.sound = 7;
            return below(CL::kGrenades, 20);
        case k::kFlamethrowerFuel:
            set(10, 4);
            return below(CL::kFlamethrowerFuel, 500);
        case k::kAutogunAmmunition:
            set(18, 3);
            return below(CL::kAutogunRounds, 100) || below(CL::kAutogunClips, 9);
        case k::kAutoMapper:
            return (loot.flags() & CL::kAutoMapper) == 0;
        case k::kAcidVest:
        case k::kBodySuit:
            // The record's own amount is the limit: with armour 60, a vest of amount 60 stays and
            // one of 100 is taken.
            return below(CL::kArmour, r.amountA());
        case k::kMedikit:
            return below(CL::kHealth, 100);
        case k::kAdrenaline:
            return below(CL::kHealth, 200);
        default:  // 5, 24 and 26 on: never taken
            return false;
    }
}

void take(PlayerControlMemory mem, const PickupRecordView& r, const WalkState& walk, const OriginalHook& hooks) {
    const bool modeRules = mem.read8(layout::kNonCampaignModeFlag) != 0;
    const bool companion = mem.read8(layout::kNonCampaignModeCompanion) != 0;
    const std::uint32_t index = pickupRecordIndex(mem, r.address());
    PlayerControlMemory view = mem;
    if (!modeRules || companion) {
        // Two reads are needed: the table holds one 4-byte address per kind, so kind 3 is found 12
        // bytes in, and the message word lies at that address.
        const std::uint32_t messageWord = mem.read32(mem.read32(PickupPoolLayout::kMessageWords + 4u * r.kind()));
        hooks(view, kRoutinePickupMessage, messageWord, 0, 0);
        hooks(view, kRoutinePlaySound, walk.sound, 0xFFFFFFFF, 0x3FFF);
    }
    if (modeRules && companion) {
        // Under the mode rules a taken pickup stays on the active list, hidden.
        r.hide();
        givePickup(mem, r.kind(), r.amountA(), r.amountB());
        mem.write8(PickupPoolLayout::kTakenFlags + index, 1);
        mem.write8(PickupPoolLayout::kTakenKinds + index, r.kind());
        hooks(view, kRoutineModePickupPlaced, index, r.address(), 0);
    } else if (modeRules) {
        // Without the companion flag the taking is only reported: no message, sound or award is
        // made here, and the record is not unlinked.
        hooks(view, kRoutineModePickupTaken, index, 0, 0);
    } else {
        // The record leaves the active list before it goes back to the free list.
        unlinkActivePickup(mem, r.address());
        freePickupRecord(mem, r.address());
        givePickup(mem, r.kind(), r.amountA(), r.amountB());  // the freed record still holds its bytes
    }
}

}  // namespace

void updatePickups(PlayerControlMemory mem, std::uint32_t task, const OriginalHook& hooks) {
    WalkState walk;
    std::uint32_t record = mem.read32(PickupPoolLayout::kActiveHead);
    while (record != 0) {
        const PickupRecordView r(mem, record);
        movePickup(mem, record, hooks);
        // Read before the record can be freed, because the walk could not rely on its link
        // afterwards.
        const std::uint32_t next = r.next();
        if (playerTouchesPickup(mem, record) && kindRuleTakes(mem, r, walk)) {
            take(mem, r, walk, hooks);
            // A slot from an earlier rule also counts: a pistol clip touched but left sets slot 0,
            // and a medikit taken later in the walk then rearms slot 0.
            if (walk.slot != kNoSlot) rearmHeldWeapon(mem, static_cast<std::uint16_t>(walk.slot));
        } else if (mem.read8(layout::kRenderGate) == 1) {
            PlayerControlMemory view = mem;
            hooks(view, kRoutineDrawPickup, record, 0, 0);
        }
        record = next;
    }
    mem.write32(layout::kTaskCursor, mem.read32(task + TaskRecordLayout::kNext));
}

}  // namespace morvath::original
