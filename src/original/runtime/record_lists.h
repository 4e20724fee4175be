#pragma once
// The two lists every record pool of the image keeps through its records' next and previous
// words: a free list (singly linked, taken and given back at its head) and an active list (doubly
// linked, new records at its head). Each list's head is a u32 in the image, 0 when empty. `View`
// is the pool's record view: built from (memory, address), with next/setNext and
// previous/setPrevious.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

// Puts `record` at the head of the free list at `head`.
template <class View>
void pushFreeRecord(PlayerControlMemory mem, std::uint32_t head, std::uint32_t record) {
    View(mem, record).setNext(mem.read32(head));
    mem.write32(head, record);
}

// Takes the free head off the list (its next becomes the head); 0, with nothing changed, when the
// list is empty.
template <class View>
std::uint32_t popFreeRecord(PlayerControlMemory mem, std::uint32_t head) {
    const std::uint32_t record = mem.read32(head);
    if (record != 0) mem.write32(head, View(mem, record).next());
    return record;
}

// Puts `record` at the head of the active list at `head`.
template <class View>
void linkActiveRecord(PlayerControlMemory mem, std::uint32_t head, std::uint32_t record) {
    const View r(mem, record);
    const std::uint32_t first = mem.read32(head);
    if (first != 0) View(mem, first).setPrevious(record);
    r.setPrevious(0);
    mem.write32(head, record);
    r.setNext(first);
}

// Joins `record`'s neighbours on the active list at `head` round it. The record's own links stay
// as they were: each pool clears what its console routine clears.
template <class View>
void bypassActiveRecord(PlayerControlMemory mem, std::uint32_t head, std::uint32_t record) {
    const View r(mem, record);
    const std::uint32_t next = r.next();
    const std::uint32_t previous = r.previous();
    if (next != 0) View(mem, next).setPrevious(previous);
    if (previous != 0) {
        View(mem, previous).setNext(next);
    } else {
        mem.write32(head, next);
    }
}

}  // namespace morvath::original
