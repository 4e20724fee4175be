#pragma once
// The hook layer that answers the five task routines on the image's own task pool and header.

#include "original/hook_chain.h"
#include "original/task_scheduler.h"

namespace morvath::original {

// Answers 0x12258 init, 0x122C0 insert (a0 = record), 0x12364 create (a0 = priority, a1 =
// routine id; answers the record or 0), 0x12394 remove (a0 = record) and 0x13F34 next (a0 =
// record); every other id goes to `next`. The image ends exactly as a TaskScheduler loaded
// from it, run and stored back would leave it.
OriginalHook withMappedTaskScheduler(const OriginalHook& next);

}  // namespace morvath::original
