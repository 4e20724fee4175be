#include "original/runtime/hook_chain.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace morvath::original {

HookLayer::HookLayer(std::span<const HookEntry> table, OriginalHook next) : next_(std::move(next)) {
    for (const HookEntry& entry : table) rows_.push_back({entry, 0});
    std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.entry.routine < b.entry.routine; });
    const auto duplicate = std::adjacent_find(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        return a.entry.routine == b.entry.routine;
    });
    if (duplicate != rows_.end()) throw std::logic_error("hook layer answers one routine id twice");
    if (const HookLayer* inner = next_.target<HookLayer>()) {
        for (const Row& row : inner->rows_) rows_.push_back({row.entry, row.depth + 1});
        std::stable_sort(rows_.begin(), rows_.end(),
                         [](const Row& a, const Row& b) { return a.entry.routine < b.entry.routine; });
    }
    indexRows();
    findChains();
}

HookLayer::HookLayer(const HookLayer& other)
    : rows_(other.rows_), slots_(other.slots_), shift_(other.shift_), mask_(other.mask_), next_(other.next_) {
    findChains();
}

// A moved std::function keeps its (heap-held) target where it was, so only the first pointer,
// to this layer's own next, moves.
HookLayer::HookLayer(HookLayer&& other) noexcept
    : rows_(std::move(other.rows_)), slots_(std::move(other.slots_)), shift_(other.shift_), mask_(other.mask_),
      next_(std::move(other.next_)), chains_(std::move(other.chains_)) {
    if (!chains_.empty()) chains_.front() = &next_;
}

HookLayer& HookLayer::operator=(const HookLayer& other) {
    if (this != &other) *this = HookLayer(other);
    return *this;
}

HookLayer& HookLayer::operator=(HookLayer&& other) noexcept {
    if (this != &other) {
        rows_ = std::move(other.rows_);
        slots_ = std::move(other.slots_);
        shift_ = other.shift_;
        mask_ = other.mask_;
        next_ = std::move(other.next_);
        chains_ = std::move(other.chains_);
        if (!chains_.empty()) chains_.front() = &next_;
    }
    return *this;
}

void HookLayer::indexRows() {
    // At most half full, so a probe ends soon at an empty slot.
    const std::size_t size = std::max<std::size_t>(16, std::bit_ceil(rows_.size() * 2));
    if (rows_.size() >= 0xFFFF) throw std::logic_error("hook chain answers too many routine ids");
    shift_ = 32u - static_cast<std::uint32_t>(std::countr_zero(size));
    mask_ = static_cast<std::uint32_t>(size - 1);
    slots_.assign(size, 0);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (i > 0 && rows_[i - 1].entry.routine == rows_[i].entry.routine) continue;  // only the first of an id
        std::uint32_t s = (rows_[i].entry.routine * 0x9E3779B1u) >> shift_;
        while (slots_[s] != 0) s = (s + 1) & mask_;
        slots_[s] = static_cast<std::uint16_t>(i + 1);
    }
}

void HookLayer::findChains() {
    chains_.clear();
    const OriginalHook* chain = &next_;
    chains_.push_back(chain);
    while (const HookLayer* inner = chain->target<HookLayer>()) {
        chain = &inner->next_;
        chains_.push_back(chain);
    }
}

OriginalHook makeHookLayer(std::span<const HookEntry> table, const OriginalHook& next) {
    return HookLayer(table, next);
}

}  // namespace morvath::original
