#pragma once
// The hook layer that answers the five task routines on the image's own task pool and header.

#include "original/runtime/hook_chain.h"
#include "original/runtime/task_scheduler.h"

namespace morvath::original {

// Answers kRoutineTaskInit, kRoutineTaskInsert (a0 = record), kRoutineTaskCreate (a0 =
// priority, a1 = routine id; answers the record or 0), kRoutineTaskRemove (a0 = record) and
// kRoutineTaskNext (a0 = record); every other id goes to `next`. The image ends exactly as a TaskScheduler loaded
// from it, run and stored back would leave it.
OriginalHook withMappedTaskScheduler(const OriginalHook& next);

}  // namespace morvath::original
