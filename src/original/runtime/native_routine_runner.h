#pragma once
// What a hook chain needs of the component that built it: the innermost function, which takes
// every routine id that no layer answers. The enemy component runs its own natives there; for
// an id it does not know it counts the call and answers 0, and it never throws for one.

#include <cstdint>

#include "original/runtime/hook_chain.h"

namespace morvath::original {

class NativeRoutineRunner {
public:
    virtual ~NativeRoutineRunner() = default;
    virtual PlayerControlResult runNativeRoutine(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                                 std::uint32_t a2) = 0;
};

// The innermost function of a chain: hands (routine, a0, a1, a2) to `runner` and returns its
// answer. The runner must outlive every chain built over the hook.
inline OriginalHook innermostHook(NativeRoutineRunner& runner) {
    return [&runner](PlayerControlMemory&, std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                     std::uint32_t a2) { return runner.runNativeRoutine(routine, a0, a1, a2); };
}

}  // namespace morvath::original
