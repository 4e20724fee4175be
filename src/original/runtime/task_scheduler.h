#pragma once
// The task scheduler: init, insert, create, remove and next over the 256-record task pool, as
// a native value (TaskScheduler) and, through the hook layer withMappedTaskScheduler, on the
// image's own pool and header. Both leave the same bytes.

#include <array>
#include <cstdint>
#include <functional>

#include "original/image/image_layout.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {

// Records are named by image offset. A record's index is (offset - pool base) >> 5, so the low
// five bits of the difference are ignored; an offset whose index lies outside the pool throws
// std::out_of_range naming it (in both forms).
std::uint32_t taskPoolOffset(std::uint32_t poolBase, std::uint32_t record);  // index * 32

// The native value has the image's layout: the 256 records as bytes, then the header words.
struct TaskScheduler {
    static constexpr std::uint32_t kPoolBytes = TaskRecordLayout::kSize * TaskRecordLayout::kPoolCount;
    using Callback = std::function<void(TaskScheduler&, std::uint32_t task)>;

    std::array<std::uint8_t, kPoolBytes> records{};
    std::uint32_t poolBase = layout::kTaskPool;
    std::uint32_t activeHead = 0;  // 0 = empty
    std::uint32_t freeHead = 0;    // 0 = pool exhausted
    std::uint32_t cursor = 0;      // the record the walk visits next
    std::uint8_t passCount = 1;    // 1 outside a run

    // Empty active list; free list from record 255 down to 0. Touches only the next words.
    void init();
    // Links `record` into the active list after every record of lower or equal priority.
    std::uint32_t insert(std::uint32_t record);
    // Takes the free head, sets its priority and routine (the task words keep what they held)
    // and inserts it; 0 with nothing changed when the pool is exhausted.
    std::uint32_t create(std::int32_t priority, std::uint32_t routine);
    // Unlinks `record`, sets the cursor to its successor and puts it at the front of the free
    // list, so it is the next record create takes.
    void remove(std::uint32_t record);
    // Sets the cursor to the record's successor and returns it.
    std::uint32_t next(std::uint32_t record);

    // One walk of the active list: callback (scheduler, task) for each task, the next task
    // read from the cursor after every call (the task routine moves it by next or remove).
    void runOnce(const Callback& callback);
    // ((n + 1) / 2) walks, counted in 8 bits (1 when that is 0 or the flag's low byte is 0); a
    // task may change the pass count during a walk. Leaves the pass count at 1.
    void run(std::uint32_t n, std::uint32_t flag, const Callback& callback);

    std::uint32_t word(std::uint32_t record, std::uint32_t field) const;
    void setWord(std::uint32_t record, std::uint32_t field, std::uint32_t value);

    // The image's pool and header (pool base from 2281140) as a native value with pass count
    // 1, and back. Storing writes the pool bytes and the active head, free head and cursor.
    static TaskScheduler loadFromImage(PlayerControlMemory mem);
    void storeToImage(PlayerControlMemory mem) const;
};

}  // namespace morvath::original
