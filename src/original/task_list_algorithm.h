#pragma once
// The task list operations, written once over a store so that the native TaskScheduler and the
// image's own pool (withMappedTaskScheduler) run the same steps. Internal to the scheduler.
//
// A store offers: base(); word(offset in pool, field) and setWord(...); activeHead(),
// freeHead(), cursor() and their setters.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "original/task_record.h"

namespace morvath::original::task_list {

using L = TaskRecordLayout;

// Byte offset of a record within the pool: its index is (record - base) >> 5, the low five
// bits ignored. An index outside the pool would reach past the 256 records.
inline std::uint32_t poolOffset(std::uint32_t base, std::uint32_t record) {
    const std::uint32_t index = (record - base) >> 5;
    if (index >= L::kPoolCount) {
        char text[64];
        std::snprintf(text, sizeof text, "Task record 0x%X outside the task pool", record);
        throw std::out_of_range(text);
    }
    return index * L::kSize;
}

template <class Store>
class Ops {
public:
    explicit Ops(Store& store) : s_(store), base_(store.base()) {}

    void init() {
        s_.setActiveHead(0);
        s_.setCursor(0);
        for (std::uint32_t j = 0; j < L::kPoolCount; ++j) {
            s_.setWord(j * L::kSize, L::kNext, j == 0 ? 0 : base_ + (j - 1) * L::kSize);
        }
        s_.setFreeHead(base_ + (L::kPoolCount - 1) * L::kSize);
    }

    std::uint32_t insert(std::uint32_t r) {
        set(r, L::kNext, 0);
        set(r, L::kPrevious, 0);
        const std::uint32_t head = s_.activeHead();
        if (head == 0) {
            s_.setActiveHead(r);
            return r;
        }
        const std::int32_t priority = priorityOf(r);
        if (priority < priorityOf(head)) {
            set(r, L::kNext, head);
            set(head, L::kPrevious, r);
            s_.setActiveHead(r);
            return r;
        }
        // After the last record of lower or equal priority, so ties keep insertion order.
        std::uint32_t d = head;
        std::uint32_t f = get(d, L::kNext);
        while (f != 0 && priorityOf(f) <= priority) {
            d = f;
            f = get(d, L::kNext);
        }
        set(d, L::kNext, r);
        set(r, L::kPrevious, d);
        if (f != 0) {
            set(r, L::kNext, f);
            set(f, L::kPrevious, r);
        }
        return r;
    }

    std::uint32_t create(std::int32_t priority, std::uint32_t routine) {
        const std::uint32_t r = s_.freeHead();
        if (r == 0) return 0;
        s_.setFreeHead(get(r, L::kNext));
        set(r, L::kPriority, static_cast<std::uint32_t>(priority));
        set(r, L::kRoutine, routine);
        set(r, L::kNext, 0);
        set(r, L::kPrevious, 0);
        return insert(r);
    }

    void remove(std::uint32_t r) {
        const std::uint32_t n = get(r, L::kNext);
        const std::uint32_t b = get(r, L::kPrevious);
        s_.setCursor(n);
        if (n != 0) set(n, L::kPrevious, b);
        if (b != 0) {
            set(b, L::kNext, n);
        } else {
            s_.setActiveHead(n);
        }
        set(r, L::kPrevious, 0);
        set(r, L::kNext, s_.freeHead());
        s_.setFreeHead(r);
    }

    std::uint32_t next(std::uint32_t r) {
        const std::uint32_t n = get(r, L::kNext);
        s_.setCursor(n);
        return n;
    }

private:
    std::uint32_t get(std::uint32_t r, std::uint32_t field) { return s_.word(poolOffset(base_, r), field); }
    void set(std::uint32_t r, std::uint32_t field, std::uint32_t v) { s_.setWord(poolOffset(base_, r), field, v); }
    std::int32_t priorityOf(std::uint32_t r) { return static_cast<std::int32_t>(get(r, L::kPriority)); }

    Store& s_;
    std::uint32_t base_;
};

}  // namespace morvath::original::task_list
