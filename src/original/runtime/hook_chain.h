#pragma once
// The hook chain: console routines call one another by routine id (console code address minus
// 0x80000000). A layer answers the ids of its table and forwards every other call, unchanged,
// to the chain it was built over; ids that no layer answers reach the innermost function.
// Every id is named once, in routine_ids.h; code and tests use those names, never the number.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "original/image/player_control_memory.h"

namespace morvath::original {

// A routine's unsigned 32-bit result; 0 for routines that return nothing.
using PlayerControlResult = std::uint32_t;
// The whole-word "yes" that the console's test routines answer (their "no" is 0).
inline constexpr PlayerControlResult kResultTrue = 0xFFFFFFFF;

using OriginalHook = std::function<PlayerControlResult(PlayerControlMemory&, std::uint32_t routine,
                                                       std::uint32_t a0, std::uint32_t a1, std::uint32_t a2)>;

// The chain type of the render-geometry routines, whose arguments do not fit three words.
using GeometryHook =
    std::function<std::uint32_t(PlayerControlMemory&, std::uint32_t routine, std::span<const std::uint32_t> args)>;

// What a native receives: the image by value, the chain it calls other routines through (the
// layer's own `next`), and the console routine's argument words (unused ones are 0).
struct HookCall {
    PlayerControlMemory mem;
    const OriginalHook& chain;
    std::uint32_t a0, a1, a2;
    void* context = nullptr;  // the answering row's context (a component's own layer passes itself)

    // Runs another console routine through the chain.
    PlayerControlResult call(std::uint32_t routine, std::uint32_t b0 = 0, std::uint32_t b1 = 0,
                             std::uint32_t b2 = 0) const {
        PlayerControlMemory view = mem;
        return chain(view, routine, b0, b1, b2);
    }
};

using NativeRoutine = PlayerControlResult (*)(const HookCall&);

// One row of a layer's table. `accepts`, when set, lets a layer answer an id only for some
// arguments; a refused call travels on as a foreign id. `context` reaches the native in its
// HookCall, for a layer whose natives belong to an object.
struct HookEntry {
    std::uint32_t routine;
    NativeRoutine native;
    bool (*accepts)(std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) = nullptr;
    void* context = nullptr;
};

// A stateless layer over a table of natives (the table is copied; its ids must be unique).
// Copying a layer copies `next`.
//
// A native whose console routine calls routines of its own layer builds the fresh chain it
// needs as makeHookLayer(its table, call.chain): the layer over the layer's own next.
//
// Dispatch is flat: a layer built over another table layer takes that layer's rows (and so on
// down the run of consecutive table layers) into one hash table of its own, each row marked with
// the depth of the layer it came from. A call then costs one lookup however many layers it
// passes, and reaches the first non-table function below the run (the innermost) directly.
class HookLayer {
public:
    HookLayer(std::span<const HookEntry> table, OriginalHook next);
    HookLayer(const HookLayer& other);
    HookLayer(HookLayer&& other) noexcept;
    HookLayer& operator=(const HookLayer& other);
    HookLayer& operator=(HookLayer&& other) noexcept;

    PlayerControlResult operator()(PlayerControlMemory& mem, std::uint32_t routine, std::uint32_t a0,
                                   std::uint32_t a1, std::uint32_t a2) const {
        if (const Row* row = lookup(routine)) {
            for (const Row* end = rows_.data() + rows_.size(); row != end && row->entry.routine == routine; ++row) {
                if (row->entry.accepts == nullptr || row->entry.accepts(a0, a1, a2)) {
                    return row->entry.native(HookCall{mem, *chains_[row->depth], a0, a1, a2, row->entry.context});
                }
            }
        }
        return (*chains_.back())(mem, routine, a0, a1, a2);  // an empty next throws std::bad_function_call
    }

private:
    struct Row {
        HookEntry entry;
        std::uint32_t depth;  // 0: this layer's own table; d: the table of the layer d steps in
    };

    // The first row of `routine` (rows of one id are adjacent, outermost first), or null. The
    // hash is perfect for the layer's ids: one slot to look at, hit or miss.
    const Row* lookup(std::uint32_t routine) const {
        const std::uint16_t index = slots_[(routine * multiplier_) >> shift_];
        if (index == 0 || rows_[index - 1u].entry.routine != routine) return nullptr;
        return &rows_[index - 1u];
    }
    void indexRows();
    void findChains();

    std::vector<Row> rows_;        // by routine id, then by depth
    std::vector<std::uint16_t> slots_;  // 1 + the first row of the id hashed there, 0 empty
    std::uint32_t multiplier_ = 0;
    std::uint32_t shift_ = 0;
    OriginalHook next_;
    // chains_[d]: the next of the layer d steps in (chains_[0] = &next_); the last is the
    // function below the run of table layers. Pointers into next_, found again on every copy.
    std::vector<const OriginalHook*> chains_;
};

// Wraps a table into an OriginalHook over `next`.
OriginalHook makeHookLayer(std::span<const HookEntry> table, const OriginalHook& next);

// A row of a layer whose natives also receive a value the layer holds (the console renderers'
// GeometryHook).
template <typename Context>
struct ContextHookEntry {
    std::uint32_t routine;
    PlayerControlResult (*native)(const HookCall&, const Context&);
};

// A layer over `next` that keeps a copy of `context` and hands it to the natives of its table;
// every other id goes to `next` unchanged.
template <typename Context, std::size_t N>
OriginalHook makeContextHookLayer(const std::array<ContextHookEntry<Context>, N>& table, const OriginalHook& next,
                                  const Context& context) {
    return [table, next, context](PlayerControlMemory& mem, std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                  std::uint32_t a2) -> PlayerControlResult {
        for (const ContextHookEntry<Context>& entry : table) {
            if (entry.routine == routine) return entry.native(HookCall{mem, next, a0, a1, a2}, context);
        }
        return next(mem, routine, a0, a1, a2);  // an empty next throws std::bad_function_call
    };
}

}  // namespace morvath::original
