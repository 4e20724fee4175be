#include "original/runtime/hook_chain.h"

#include <algorithm>
#include <stdexcept>

namespace morvath::original {

HookLayer::HookLayer(std::span<const HookEntry> table, OriginalHook next)
    : sorted_(table.begin(), table.end()), next_(std::move(next)) {
    std::sort(sorted_.begin(), sorted_.end(),
              [](const HookEntry& a, const HookEntry& b) { return a.routine < b.routine; });
    const auto duplicate = std::adjacent_find(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) {
        return a.routine == b.routine;
    });
    if (duplicate != sorted_.end()) throw std::logic_error("hook layer answers one routine id twice");
    findNextLayer();
}

HookLayer::HookLayer(const HookLayer& other) : sorted_(other.sorted_), next_(other.next_) { findNextLayer(); }

HookLayer::HookLayer(HookLayer&& other) noexcept
    : sorted_(std::move(other.sorted_)), next_(std::move(other.next_)) {
    findNextLayer();
    other.nextLayer_ = nullptr;
}

HookLayer& HookLayer::operator=(const HookLayer& other) {
    if (this != &other) {
        sorted_ = other.sorted_;
        next_ = other.next_;
        findNextLayer();
    }
    return *this;
}

HookLayer& HookLayer::operator=(HookLayer&& other) noexcept {
    if (this != &other) {
        sorted_ = std::move(other.sorted_);
        next_ = std::move(other.next_);
        findNextLayer();
        other.nextLayer_ = nullptr;
    }
    return *this;
}

const HookEntry* HookLayer::find(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) const {
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), routine,
                                     [](const HookEntry& e, std::uint32_t id) { return e.routine < id; });
    if (it == sorted_.end() || it->routine != routine) return nullptr;
    if (it->accepts && !it->accepts(a0, a1, a2)) return nullptr;
    return &*it;
}

PlayerControlResult HookLayer::operator()(PlayerControlMemory& mem, std::uint32_t routine, std::uint32_t a0,
                                          std::uint32_t a1, std::uint32_t a2) const {
    const HookLayer* layer = this;
    for (;;) {
        if (const HookEntry* entry = layer->find(routine, a0, a1, a2)) {
            return entry->native(HookCall{mem, layer->next_, a0, a1, a2});
        }
        if (layer->nextLayer_ == nullptr) break;
        layer = layer->nextLayer_;  // the same as calling next_, without the indirection
    }
    return layer->next_(mem, routine, a0, a1, a2);  // an empty next throws std::bad_function_call
}

OriginalHook makeHookLayer(std::span<const HookEntry> table, const OriginalHook& next) {
    return HookLayer(table, next);
}

}  // namespace morvath::original
