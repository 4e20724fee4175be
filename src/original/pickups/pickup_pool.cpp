#include "original/pickups/pickup_pool.h"

#include "original/pickups/pickup_record.h"
#include "original/projectiles/projectile_impacts.h"

namespace morvath::original {

using PL = PickupPoolLayout;

std::uint32_t pickupRecordIndex(PlayerControlMemory mem, std::uint32_t record) {
    return (record - mem.read32(PL::kPoolBase)) / PickupRecordLayout::kSize;
}

void freePickupRecord(PlayerControlMemory mem, std::uint32_t record) {
    PickupRecordView(mem, record).setNext(mem.read32(PL::kFreeHead));
    mem.write32(PL::kFreeHead, record);
}

std::uint32_t takeFreePickupRecord(PlayerControlMemory mem) {
    const std::uint32_t record = mem.read32(PL::kFreeHead);
    if (record != 0) mem.write32(PL::kFreeHead, PickupRecordView(mem, record).next());
    return record;
}

void linkActivePickup(PlayerControlMemory mem, std::uint32_t record) {
    const std::uint32_t head = mem.read32(PL::kActiveHead);
    const PickupRecordView r(mem, record);
    if (head != 0) PickupRecordView(mem, head).setPrevious(record);
    r.setPrevious(0);
    mem.write32(PL::kActiveHead, record);
    r.setNext(head);
}

void unlinkActivePickup(PlayerControlMemory mem, std::uint32_t record) {
    const PickupRecordView r(mem, record);
    const std::uint32_t next = r.next();
    const std::uint32_t previous = r.previous();
    if (next != 0) PickupRecordView(mem, next).setPrevious(previous);
    if (previous != 0) {
        PickupRecordView(mem, previous).setNext(next);
    } else {
        mem.write32(PL::kActiveHead, next);
    }
    r.setNext(0);
    r.setPrevious(0);
}

void resetPickupPool(PlayerControlMemory mem, const OriginalHook& hooks) {
    mem.write32(PL::kFreeHead, 0);
    mem.write32(PL::kActiveHead, 0);
    const std::uint32_t base = mem.read32(PL::kPoolBase);
    for (std::uint32_t i = 0; i < PickupRecordLayout::kPoolCapacity; ++i) {
        freePickupRecord(mem, base + PickupRecordLayout::kSize * i);
    }
    const std::uint16_t count = mem.read16(PL::kLevelPlacementCount);
    if (count == 0) return;
    PlayerControlMemory view = mem;
    hooks(view, kRoutinePopulateLevelPickups, mem.read32(PL::kLevelPlacementTable), count, 0);
    hooks(view, kRoutineResetPickupPlacement, 0, 0, 0);
}

std::int16_t pickupSurfaceHeight(PlayerControlMemory mem, std::uint32_t gx, std::uint32_t gz, bool ceiling) {
    return levelHeightAt(mem, gx, gz, ceiling ? 1 : 0);
}

}  // namespace morvath::original
