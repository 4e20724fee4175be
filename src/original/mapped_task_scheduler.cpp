#include "original/mapped_task_scheduler.h"

#include "original/image_layout.h"
#include "original/task_list_algorithm.h"

namespace morvath::original {

namespace {

PlayerControlResult taskInit(const HookCall& call);
PlayerControlResult taskInsert(const HookCall& call);
PlayerControlResult taskCreate(const HookCall& call);
PlayerControlResult taskRemove(const HookCall& call);
PlayerControlResult taskNext(const HookCall& call);

constexpr HookEntry kTable[] = {
    {kRoutineTaskInit, taskInit},
    {kRoutineTaskInsert, taskInsert},
    {kRoutineTaskCreate, taskCreate},
    {kRoutineTaskRemove, taskRemove},
    {kRoutineTaskNext, taskNext},
};

// The image's pool and header as a store of the list algorithm. The whole pool must lie inside
// the image, as it must for a copy of it into a native scheduler.
class ImageStore {
public:
    explicit ImageStore(PlayerControlMemory mem) : mem_(mem), base_(mem.read32(layout::kTaskPoolBase)) {
        mem_.check(base_, TaskScheduler::kPoolBytes);
    }
    std::uint32_t base() const { return base_; }
    std::uint32_t word(std::uint32_t offset, std::uint32_t field) const { return mem_.read32(base_ + offset + field); }
    void setWord(std::uint32_t offset, std::uint32_t field, std::uint32_t v) { mem_.write32(base_ + offset + field, v); }
    std::uint32_t activeHead() const { return mem_.read32(layout::kTaskActiveHead); }
    void setActiveHead(std::uint32_t v) { mem_.write32(layout::kTaskActiveHead, v); }
    std::uint32_t freeHead() const { return mem_.read32(layout::kTaskFreeHead); }
    void setFreeHead(std::uint32_t v) { mem_.write32(layout::kTaskFreeHead, v); }
    std::uint32_t cursor() const { return mem_.read32(layout::kTaskCursor); }
    void setCursor(std::uint32_t v) { mem_.write32(layout::kTaskCursor, v); }

private:
    PlayerControlMemory mem_;
    std::uint32_t base_;
};

PlayerControlResult taskInit(const HookCall& call) {
    ImageStore store(call.mem);
    task_list::Ops(store).init();
    return 0;
}

// Insert, create and remove follow links that the image may hold broken; they run on a copy of
// the pool and store it back only when they succeed, so a failure leaves the image untouched.
// (init and next cannot fail once they have written.)
template <class Operation>
PlayerControlResult onPoolCopy(const HookCall& call, Operation operation) {
    TaskScheduler scheduler = TaskScheduler::loadFromImage(call.mem);
    const PlayerControlResult result = operation(scheduler);
    scheduler.storeToImage(call.mem);
    return result;
}

PlayerControlResult taskInsert(const HookCall& call) {
    return onPoolCopy(call, [&](TaskScheduler& s) {
        s.insert(call.a0);
        return 0u;
    });
}

PlayerControlResult taskCreate(const HookCall& call) {
    return onPoolCopy(call, [&](TaskScheduler& s) { return s.create(static_cast<std::int32_t>(call.a0), call.a1); });
}

PlayerControlResult taskRemove(const HookCall& call) {
    return onPoolCopy(call, [&](TaskScheduler& s) {
        s.remove(call.a0);
        return 0u;
    });
}

PlayerControlResult taskNext(const HookCall& call) {
    ImageStore store(call.mem);
    task_list::Ops(store).next(call.a0);
    return 0;
}

}  // namespace

OriginalHook withMappedTaskScheduler(const OriginalHook& next) { return makeHookLayer(kTable, next); }

}  // namespace morvath::original
