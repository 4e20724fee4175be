/*
 * Keeps the pickup records on two lists whose links lie inside the records and whose heads are
 * image words. A record is popped from the free list, filled by the caller and linked as active;
 * removing it takes an unlink followed by a free, since neither does the other's work.
 */
#include "original/pickups/pickup_pool.h"

#include "original/pickups/pickup_record.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/runtime/record_lists.h"

namespace morvath::original {

using PL = PickupPoolLayout;

std::uint32_t pickupRecordIndex(PlayerControlMemory mem, std::uint32_t record) {
    // A record 96 bytes past the base has index 2.
    return (record - mem.read32(PL::kPoolBase)) / PickupRecordLayout::kSize;
}

void freePickupRecord(PlayerControlMemory mem, std::uint32_t record) {
    pushFreeRecord<PickupRecordView>(mem, PL::kFreeHead, record);
}

std::uint32_t takeFreePickupRecord(PlayerControlMemory mem) { return popFreeRecord<PickupRecordView>(mem, PL::kFreeHead); }

void linkActivePickup(PlayerControlMemory mem, std::uint32_t record) {
    linkActiveRecord<PickupRecordView>(mem, PL::kActiveHead, record);
}

void unlinkActivePickup(PlayerControlMemory mem, std::uint32_t record) {
    // The neighbours are joined through this record's own links, so those may be cleared only
    // afterwards.
    bypassActiveRecord<PickupRecordView>(mem, PL::kActiveHead, record);
    const PickupRecordView r(mem, record);
    r.setNext(0);
    r.setPrevious(0);
}

void resetPickupPool(PlayerControlMemory mem, const OriginalHook& hooks) {
    // Zeroing the heads drops both old lists without walking them; the pushes below then rewrite
    // each record's next link.
    mem.write32(PL::kFreeHead, 0);
    mem.write32(PL::kActiveHead, 0);
    const std::uint32_t base = mem.read32(PL::kPoolBase);
    for (std::uint32_t i = 0; i < PickupRecordLayout::kPoolCapacity; ++i) {
        freePickupRecord(mem, base + PickupRecordLayout::kSize * i);
    }
    const std::uint16_t count = mem.read16(PL::kLevelPlacementCount);
    // A level without placements runs neither routine.
    if (count == 0) return;
    PlayerControlMemory view = mem;
    hooks(view, kRoutinePopulateLevelPickups, mem.read32(PL::kLevelPlacementTable), count, 0);
    hooks(view, kRoutineResetPickupPlacement, 0, 0, 0);
}

std::int16_t pickupSurfaceHeight(PlayerControlMemory mem, std::uint32_t gx, std::uint32_t gz, bool ceiling) {
    return levelHeightAt(mem, gx, gz, ceiling ? 1 : 0);
}

}  // namespace morvath::original
