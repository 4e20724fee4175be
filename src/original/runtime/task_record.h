#pragma once
// The console game's 32-byte task: 256 of them in the pool at 0x310000, on one active list in
// ascending priority (doubly linked) or on the free list (linked through `next` only). A task
// names the routine that advances it and, in word 0, the record it runs for.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

struct TaskRecordLayout {
    static constexpr std::uint32_t kSize = 32;
    static constexpr std::uint32_t kPoolCount = 256;

    static constexpr std::uint32_t kPriority = 0;  // i32: the active list is sorted by it, smallest first
    static constexpr std::uint32_t kRoutine = 4;   // u32: routine id of the task's routine
    static constexpr std::uint32_t kOwner = 8;     // u32: task word 0, the owning record's image offset
    static constexpr std::uint32_t kWord1 = 12;    // u32: task word 1
    static constexpr std::uint32_t kWord2 = 16;    // u32: task word 2
    static constexpr std::uint32_t kWord3 = 20;    // u32: task word 3
    static constexpr std::uint32_t kNext = 24;     // u32: following record on its list, 0 at the end
    static constexpr std::uint32_t kPrevious = 28; // u32: preceding record on the active list, 0 for the first
};

// A task of the image's pool, named by its image offset.
class TaskRecord {
public:
    using L = TaskRecordLayout;

    TaskRecord(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}

    std::uint32_t address() const { return address_; }

    std::int32_t priority() const { return mem_.readI32(address_ + L::kPriority); }
    void setPriority(std::int32_t v) const { mem_.write32(address_ + L::kPriority, static_cast<std::uint32_t>(v)); }
    std::uint32_t routine() const { return mem_.read32(address_ + L::kRoutine); }
    void setRoutine(std::uint32_t v) const { mem_.write32(address_ + L::kRoutine, v); }
    std::uint32_t owner() const { return mem_.read32(address_ + L::kOwner); }
    void setOwner(std::uint32_t v) const { mem_.write32(address_ + L::kOwner, v); }
    // Task words 0 to 3 (word 0 is the owner).
    std::uint32_t word(std::uint32_t i) const { return mem_.read32(address_ + L::kOwner + 4 * i); }
    void setWord(std::uint32_t i, std::uint32_t v) const { mem_.write32(address_ + L::kOwner + 4 * i, v); }
    std::uint32_t next() const { return mem_.read32(address_ + L::kNext); }
    void setNext(std::uint32_t v) const { mem_.write32(address_ + L::kNext, v); }
    std::uint32_t previous() const { return mem_.read32(address_ + L::kPrevious); }
    void setPrevious(std::uint32_t v) const { mem_.write32(address_ + L::kPrevious, v); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

}  // namespace morvath::original
