/*
 * Carries out the TaskScheduler operations by wrapping the object in a small store and handing it
 * to the shared list algorithm, which holds the ordering and linking rules. The walks, the checked
 * word access and the copying to and from the image work on the members directly. The two halves
 * meet in the cursor: next and remove set it through the store, and runOnce reads it after each
 * callback.
 */
#include "original/task_scheduler.h"

#include <cstring>
#include <stdexcept>

#include "original/task_list_algorithm.h"

namespace morvath::original {

namespace {

// The native value as a store of the list algorithm.
class NativeStore {
public:
    explicit NativeStore(TaskScheduler& s) : s_(s) {}
    std::uint32_t base() const { return s_.poolBase; }
    // Does no range check of its own: the offset comes from poolOffset or from init's bounded
    // loop, and the field is a layout constant.
    std::uint32_t word(std::uint32_t offset, std::uint32_t field) const {
        std::uint32_t v;
        std::memcpy(&v, s_.records.data() + offset + field, 4);
        return v;
    }
    void setWord(std::uint32_t offset, std::uint32_t field, std::uint32_t v) {
        std::memcpy(s_.records.data() + offset + field, &v, 4);
    }
    std::uint32_t activeHead() const { return s_.activeHead; }
    void setActiveHead(std::uint32_t v) { s_.activeHead = v; }
    std::uint32_t freeHead() const { return s_.freeHead; }
    void setFreeHead(std::uint32_t v) { s_.freeHead = v; }
    std::uint32_t cursor() const { return s_.cursor; }
    void setCursor(std::uint32_t v) { s_.cursor = v; }

private:
    // A reference, so every step of the algorithm changes the scheduler itself and not a copy.
    TaskScheduler& s_;
};

}  // namespace

void TaskScheduler::init() {
    // A named local because Ops keeps a reference to it. Ops also copies the pool base when built,
    // so making both anew in each call picks up the current base.
    NativeStore store(*this);
    task_list::Ops(store).init();
}

std::uint32_t TaskScheduler::insert(std::uint32_t record) {
    NativeStore store(*this);
    return task_list::Ops(store).insert(record);
}

std::uint32_t TaskScheduler::create(std::int32_t priority, std::uint32_t routine) {
    NativeStore store(*this);
    return task_list::Ops(store).create(priority, routine);
}

void TaskScheduler::remove(std::uint32_t record) {
    NativeStore store(*this);
    task_list::Ops(store).remove(record);
}

std::uint32_t TaskScheduler::next(std::uint32_t record) {
    NativeStore store(*this);
    return task_list::Ops(store).next(record);
}

void TaskScheduler::runOnce(const Callback& callback) {
    // The successor is read only after the callback, so a task inserted behind the current one
    // before it calls next is still visited in this walk.
    for (std::uint32_t task = activeHead; task != 0; task = cursor) callback(*this, task);
}

void TaskScheduler::run(std::uint32_t n, std::uint32_t flag, const Callback& callback) {
    std::uint8_t passes = static_cast<std::uint8_t>((n + 1) / 2);
    if (passes == 0 || (flag & 0xFF) == 0) passes = 1;
    do {
        passCount = passes;
        runOnce(callback);
        // A task that sets the count to 1 ends the run after this walk; one that sets 3 leaves two
        // more.
        passes = static_cast<std::uint8_t>(passCount - 1);  // a task may have changed the count
    } while (passes != 0);
    passCount = 1;
}

namespace {
void checkField(std::uint32_t field) {
    if (field > TaskRecordLayout::kSize - 4) throw std::out_of_range("Task record field outside the record");
}
}  // namespace

std::uint32_t TaskScheduler::word(std::uint32_t record, std::uint32_t field) const {
    // The field is a byte offset, not a word index: task word 1 is field 12.
    checkField(field);
    std::uint32_t v;
    std::memcpy(&v, records.data() + task_list::poolOffset(poolBase, record) + field, 4);
    return v;
}

void TaskScheduler::setWord(std::uint32_t record, std::uint32_t field, std::uint32_t value) {
    checkField(field);
    std::memcpy(records.data() + task_list::poolOffset(poolBase, record) + field, &value, 4);
}

TaskScheduler TaskScheduler::loadFromImage(PlayerControlMemory mem) {
    TaskScheduler s;
    s.poolBase = mem.read32(layout::kTaskPoolBase);
    mem.readBytes(s.poolBase, s.records);
    s.activeHead = mem.read32(layout::kTaskActiveHead);
    s.freeHead = mem.read32(layout::kTaskFreeHead);
    s.cursor = mem.read32(layout::kTaskCursor);
    s.passCount = 1;
    return s;
}

void TaskScheduler::storeToImage(PlayerControlMemory mem) const {
    // The pool goes back to the address held in poolBase, and the base word in the image is left
    // as it was.
    mem.writeBytes(poolBase, records);
    mem.write32(layout::kTaskActiveHead, activeHead);
    mem.write32(layout::kTaskFreeHead, freeHead);
    mem.write32(layout::kTaskCursor, cursor);
}

}  // namespace morvath::original
