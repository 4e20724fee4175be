/*
 * Hands out, links and takes back projectile records that live in image memory together with both
 * list heads, so nothing is kept on the C++ side. The free and the active list thread through the
 * same next word, so a record may be on only one of them at a time: it is popped before it is
 * linked, and unlinked before it is freed. The natives at the end unpack a hook call and run the
 * same functions.
 */
#include "original/projectiles/projectile_pool.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/record_lists.h"

namespace morvath::original {

namespace {

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", address);
    return text;
}

// A free list longer than the pool has a cycle already; the walk stops there.
bool isOnFreeList(PlayerControlMemory mem, std::uint32_t record) {
    std::uint32_t r = mem.read32(layout::kProjectileFreeHead);
    for (std::uint32_t steps = 0; r != 0 && steps < ProjectileRecordLayout::kPoolCapacity; ++steps) {
        if (r == record) return true;
        r = ProjectileRecordView(mem, r).next();
    }
    return false;
}

}  // namespace

void resetProjectilePool(PlayerControlMemory mem) {
    using L = ProjectileRecordLayout;
    const std::uint32_t base = mem.read32(layout::kProjectilePoolBase);
    mem.write32(layout::kProjectileActiveHead, 0);
    for (std::uint32_t k = 0; k < L::kPoolCapacity; ++k) {
        const ProjectileRecordView r(mem, base + L::kSize * k);
        r.setBounce(0);
        r.setLife(0);
        r.setType(0);
        r.setHarmless(1);
        // Record k is paired with vector k of both tables: record 3, at base + 132, gets the
        // vectors 24 bytes into them.
        r.setPositionAddress(layout::kProjectilePositions + ProjectileVectorLayout::kSize * k);
        r.setVelocityAddress(layout::kProjectileVelocities + ProjectileVectorLayout::kSize * k);
        // Each record points at its lower neighbour, so record 3 leads to record 2 at base + 88,
        // and record 0 ends the list.
        r.setNext(k == 0 ? 0 : r.address() - L::kSize);
    }
    mem.write32(layout::kProjectileFreeHead, base + L::kSize * (L::kPoolCapacity - 1));
}

std::uint32_t allocProjectileRecord(PlayerControlMemory mem) {
    return popFreeRecord<ProjectileRecordView>(mem, layout::kProjectileFreeHead);
}

void freeProjectileRecord(PlayerControlMemory mem, std::uint32_t record) {
    if (isOnFreeList(mem, record)) {
        throw std::runtime_error("Projectile record " + hexAddress(record) + " freed twice");
    }
    pushFreeRecord<ProjectileRecordView>(mem, layout::kProjectileFreeHead, record);
}

void linkProjectileRecord(PlayerControlMemory mem, std::uint32_t record) {
    linkActiveRecord<ProjectileRecordView>(mem, layout::kProjectileActiveHead, record);
}

void removeProjectileRecord(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    const ProjectileRecordView r(mem, record);
    const std::uint8_t type = r.type();
    // This has to come before the unlinking, so that the routine still finds the record on the
    // active list.
    if (type == ProjectileType::kBouncingExplosive || type == ProjectileType::kBouncingExplosiveWithSound) {
        PlayerControlMemory view = mem;
        hooks(view, kRoutineBouncingExplosiveRemoved, record, 0, 0);
    }
    bypassActiveRecord<ProjectileRecordView>(mem, layout::kProjectileActiveHead, record);
    // Cleared only after the unlinking, which needs the neighbours they name. A walk over the
    // active list must fetch the next record before it removes the current one.
    r.setPrevious(0);
    r.setNext(0);
}

PlayerControlResult freeProjectileRecordNative(const HookCall& call) {
    freeProjectileRecord(call.mem, call.a0);
    return 0;
}

PlayerControlResult resetProjectilePoolNative(const HookCall& call) {
    resetProjectilePool(call.mem);
    return 0;
}

PlayerControlResult allocProjectileRecordNative(const HookCall& call) { return allocProjectileRecord(call.mem); }

PlayerControlResult linkProjectileRecordNative(const HookCall& call) {
    linkProjectileRecord(call.mem, call.a0);
    return 0;
}

PlayerControlResult removeProjectileRecordNative(const HookCall& call) {
    removeProjectileRecord(call.mem, call.a0, call.chain);
    return 0;
}

}  // namespace morvath::original
