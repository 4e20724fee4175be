#pragma once
// The pool of ProjectileRecords: 128 records with a singly linked free list and a doubly linked
// active list, all inside the image (heads at 2319104..2319115). A record's life runs:
// allocProjectileRecord, fill the fields, linkProjectileRecord; at its end
// removeProjectileRecord, then freeProjectileRecord. A spawner that gives up before linking
// frees the record alone.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// Rebuilds the pool from the base word at 2319108: empty active list, every record harmless with
// its vector addresses fixed, free list from record 127 down to record 0. Fields it does not
// name keep their contents. On an access outside the image it stops where it was: the records
// before the failing one are reset and the free head is unchanged.
void resetProjectilePool(PlayerControlMemory mem);

// Takes the head of the free list; 0 when none is free. The record's links stay as they were.
std::uint32_t allocProjectileRecord(PlayerControlMemory mem);

// Puts the record at the front of the free list. A record already on the free list throws
// std::runtime_error naming it, and the list is left untouched: a second free would close the
// list into a cycle and hand the record out twice.
void freeProjectileRecord(PlayerControlMemory mem, std::uint32_t record);

// Puts the record at the front of the active list.
void linkProjectileRecord(PlayerControlMemory mem, std::uint32_t record);

// Unlinks the record from the active list and clears its links; it does not free it. A bouncing
// explosive (type 6 or 15) first runs kRoutineBouncingExplosiveRemoved with (record, 0, 0) through `hooks`.
void removeProjectileRecord(PlayerControlMemory mem, std::uint32_t record, const OriginalHook& hooks);

// The same routines as natives of a hook layer (the record is a0; answers as the console
// routine: the record for alloc, 0 for the others).
PlayerControlResult freeProjectileRecordNative(const HookCall& call);
PlayerControlResult resetProjectilePoolNative(const HookCall& call);
PlayerControlResult allocProjectileRecordNative(const HookCall& call);
PlayerControlResult linkProjectileRecordNative(const HookCall& call);
PlayerControlResult removeProjectileRecordNative(const HookCall& call);

}  // namespace morvath::original
