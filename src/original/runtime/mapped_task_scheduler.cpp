#include "original/runtime/mapped_task_scheduler.h"

#include "original/image/image_layout.h"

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

// Init, insert, create and remove run on a native copy of the pool and header and store it
// back only when they succeed: links that the image may hold broken then leave the image
// untouched. Next, which every task calls once a walk, reads one link and writes the cursor
// only after that read, so it works on the image itself.
template <class Operation>
PlayerControlResult onPoolCopy(const HookCall& call, Operation operation) {
    TaskScheduler scheduler = TaskScheduler::loadFromImage(call.mem);
    const PlayerControlResult result = operation(scheduler);
    scheduler.storeToImage(call.mem);
    return result;
}

PlayerControlResult taskInit(const HookCall& call) {
    return onPoolCopy(call, [](TaskScheduler& s) {
        s.init();
        return 0u;
    });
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
    const std::uint32_t base = call.mem.read32(layout::kTaskPoolBase);
    call.mem.check(base, TaskScheduler::kPoolBytes);  // the whole pool, as a copy of it would need
    const TaskRecord task(call.mem, base + taskPoolOffset(base, call.a0));
    call.mem.write32(layout::kTaskCursor, task.next());
    return 0;
}

}  // namespace

OriginalHook withMappedTaskScheduler(const OriginalHook& next) { return makeHookLayer(kTable, next); }

}  // namespace morvath::original
