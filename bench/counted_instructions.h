#pragma once
// Marks the code one benchmark item measures, for instruction counts under callgrind:
// bench/instruction_counts.py runs the programs with collection off at the start, so only what
// runs inside a CountedInstructions scope is counted, set-up and untimed steps left out. Outside
// callgrind (or without valgrind's header) a mark is a few instructions that do nothing.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVATH_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define MORVATH_TOGGLE_COLLECT() ((void)0)
#endif

namespace morvath::bench {

class CountedInstructions {
public:
    CountedInstructions() { MORVATH_TOGGLE_COLLECT(); }
    ~CountedInstructions() { MORVATH_TOGGLE_COLLECT(); }
    CountedInstructions(const CountedInstructions&) = delete;
    CountedInstructions& operator=(const CountedInstructions&) = delete;
};

}  // namespace morvath::bench
