/*
 * Runs tasks cooperatively over a byte-array pool whose records are named by image offset, each
 * offset being range-checked and turned into a pool position before a link is touched. Create
 * moves a record from the free list to the sorted active list, and remove moves it back. A run
 * walks the active list through the shared cursor, which each callback has to advance with next or
 * remove before it returns. Until init or loadFromImage has set up the free list, create finds
 * nothing to hand out.
 */
#include "original/runtime/task_scheduler.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace morvath::original {

using L = TaskRecordLayout;

std::uint32_t taskPoolOffset(std::uint32_t base, std::uint32_t record) {
    // The subtraction is unsigned, so a record below the base wraps to a huge index and fails the
    // same check. With base 0x310000, record 0x310047 gives 0x47 >> 5 = 2, hence offset 64.
    const std::uint32_t index = (record - base) >> 5;
    if (index >= L::kPoolCount) {
        char text[64];
        std::snprintf(text, sizeof text, "Task record 0x%X outside the task pool", record);
        throw std::out_of_range(text);
    }
    return index * L::kSize;
}

namespace {

std::uint32_t get(const TaskScheduler& s, std::uint32_t record, std::uint32_t field) {
    std::uint32_t v;
    std::memcpy(&v, s.records.data() + taskPoolOffset(s.poolBase, record) + field, 4);
    return v;
}

void set(TaskScheduler& s, std::uint32_t record, std::uint32_t field, std::uint32_t v) {
    std::memcpy(s.records.data() + taskPoolOffset(s.poolBase, record) + field, &v, 4);
}

std::int32_t priorityOf(const TaskScheduler& s, std::uint32_t record) {
    return static_cast<std::int32_t>(get(s, record, L::kPriority));
}

void checkField(std::uint32_t field) {
    // Offset 28 is the last at which four bytes still fit in the record.
    if (field > L::kSize - 4) throw std::out_of_range("Task record field outside the record");
}

}  // namespace

void TaskScheduler::init() {
    activeHead = 0;
    cursor = 0;
    for (std::uint32_t j = 0; j < L::kPoolCount; ++j) {
        set(*this, poolBase + j * L::kSize, L::kNext, j == 0 ? 0 : poolBase + (j - 1) * L::kSize);
    }
    // With base 0x310000 this is 0x311FE0, that is 255 * 32 above it.
    freeHead = poolBase + (L::kPoolCount - 1) * L::kSize;
}

std::uint32_t TaskScheduler::insert(std::uint32_t r) {
    set(*this, r, L::kNext, 0);
    set(*this, r, L::kPrevious, 0);
    const std::uint32_t head = activeHead;
    if (head == 0) {
        activeHead = r;
        return r;
    }
    const std::int32_t priority = priorityOf(*this, r);
    // Strictly lower only: a tie with the head goes on to the walk below and lands behind it.
    if (priority < priorityOf(*this, head)) {
        set(*this, r, L::kNext, head);
        set(*this, head, L::kPrevious, r);
        activeHead = r;
        return r;
    }
    // After the last record of lower or equal priority, so ties keep insertion order.
    std::uint32_t d = head;
    std::uint32_t f = get(*this, d, L::kNext);
    // Inserting 3 into 1, 3, 5 stops with d at the old 3 and f at 5; f = 0 means appending at the
    // end.
    while (f != 0 && priorityOf(*this, f) <= priority) {
        d = f;
        f = get(*this, d, L::kNext);
    }
    set(*this, d, L::kNext, r);
    set(*this, r, L::kPrevious, d);
    if (f != 0) {
        set(*this, r, L::kNext, f);
        set(*this, f, L::kPrevious, r);
    }
    return r;
}

std::uint32_t TaskScheduler::create(std::int32_t priority, std::uint32_t routine) {
    const std::uint32_t r = freeHead;
    if (r == 0) return 0;
    // The free link sits in the record's own next word, so it must be saved before that word is
    // cleared.
    freeHead = get(*this, r, L::kNext);
    set(*this, r, L::kPriority, static_cast<std::uint32_t>(priority));
    set(*this, r, L::kRoutine, routine);
    set(*this, r, L::kNext, 0);
    set(*this, r, L::kPrevious, 0);
    return insert(r);
}

void TaskScheduler::remove(std::uint32_t r) {
    const std::uint32_t n = get(*this, r, L::kNext);
    const std::uint32_t b = get(*this, r, L::kPrevious);
    // Taken before the next word becomes a free-list link; a walk following that word later would
    // stray into the free list.
    cursor = n;
    if (n != 0) set(*this, n, L::kPrevious, b);
    if (b != 0) {
        set(*this, b, L::kNext, n);
    } else {
        activeHead = n;
    }
    set(*this, r, L::kPrevious, 0);
    set(*this, r, L::kNext, freeHead);
    freeHead = r;
}

std::uint32_t TaskScheduler::next(std::uint32_t r) {
    cursor = get(*this, r, L::kNext);
    return cursor;
}

void TaskScheduler::runOnce(const Callback& callback) {
    for (std::uint32_t task = activeHead; task != 0; task = cursor) callback(*this, task);
}

void TaskScheduler::run(std::uint32_t n, std::uint32_t flag, const Callback& callback) {
    // n = 5 gives 3 walks and n = 4 gives 2; n = 511 gives 256, which wraps to 0 and becomes 1
    // below.
    std::uint8_t passes = static_cast<std::uint8_t>((n + 1) / 2);
    if (passes == 0 || (flag & 0xFF) == 0) passes = 1;
    do {
        passCount = passes;
        runOnce(callback);
        passes = static_cast<std::uint8_t>(passCount - 1);  // a task may have changed the count
    } while (passes != 0);
    passCount = 1;
}

std::uint32_t TaskScheduler::word(std::uint32_t record, std::uint32_t field) const {
    checkField(field);
    return get(*this, record, field);
}

void TaskScheduler::setWord(std::uint32_t record, std::uint32_t field, std::uint32_t value) {
    checkField(field);
    set(*this, record, field, value);
}

TaskScheduler TaskScheduler::loadFromImage(PlayerControlMemory mem) {
    TaskScheduler s;
    s.poolBase = mem.read32(layout::kTaskPoolBase);
    // The base has to be read first, since the copy starts there.
    mem.readBytes(s.poolBase, s.records);
    s.activeHead = mem.read32(layout::kTaskActiveHead);
    s.freeHead = mem.read32(layout::kTaskFreeHead);
    s.cursor = mem.read32(layout::kTaskCursor);
    s.passCount = 1;
    return s;
}

void TaskScheduler::storeToImage(PlayerControlMemory mem) const {
    mem.writeBytes(poolBase, records);
    mem.write32(layout::kTaskActiveHead, activeHead);
    mem.write32(layout::kTaskFreeHead, freeHead);
    mem.write32(layout::kTaskCursor, cursor);
}

}  // namespace morvath::original
