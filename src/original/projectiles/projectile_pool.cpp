#include "original/projectiles/projectile_pool.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"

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
        r.setPositionAddress(layout::kProjectilePositions + ProjectileVectorLayout::kSize * k);
        r.setVelocityAddress(layout::kProjectileVelocities + ProjectileVectorLayout::kSize * k);
        r.setNext(k == 0 ? 0 : r.address() - L::kSize);
    }
    mem.write32(layout::kProjectileFreeHead, base + L::kSize * (L::kPoolCapacity - 1));
}

std::uint32_t allocProjectileRecord(PlayerControlMemory mem) {
    const std::uint32_t record = mem.read32(layout::kProjectileFreeHead);
    if (record == 0) return 0;
    mem.write32(layout::kProjectileFreeHead, ProjectileRecordView(mem, record).next());
    return record;
}

void freeProjectileRecord(PlayerControlMemory mem, std::uint32_t record) {
    if (isOnFreeList(mem, record)) {
        throw std::runtime_error("Projectile record " + hexAddress(record) + " freed twice");
    }
    ProjectileRecordView(mem, record).setNext(mem.read32(layout::kProjectileFreeHead));
    mem.write32(layout::kProjectileFreeHead, record);
}

void linkProjectileRecord(PlayerControlMemory mem, std::uint32_t record) {
    const ProjectileRecordView r(mem, record);
    const std::uint32_t head = mem.read32(layout::kProjectileActiveHead);
    if (head != 0) ProjectileRecordView(mem, head).setPrevious(record);
    r.setPrevious(0);
    mem.write32(layout::kProjectileActiveHead, record);
    r.setNext(head);
}

void removeProjectileRecord(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks) {
    const ProjectileRecordView r(mem, record);
    const std::uint8_t type = r.type();
    if (type == ProjectileType::kBouncingExplosive || type == ProjectileType::kBouncingExplosiveWithSound) {
        PlayerControlMemory view = mem;
        hooks(view, kRoutineBouncingExplosiveRemoved, record, 0, 0);
    }
    const std::uint32_t next = r.next();
    const std::uint32_t previous = r.previous();
    if (next != 0) ProjectileRecordView(mem, next).setPrevious(previous);
    if (previous != 0) {
        ProjectileRecordView(mem, previous).setNext(next);
    } else {
        mem.write32(layout::kProjectileActiveHead, next);
    }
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
