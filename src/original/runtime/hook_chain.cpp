/*
 * Builds the flat dispatch table of a hook layer and keeps it valid when the layer is copied or
 * moved. Construction merges the layer's own rows with those of a table layer directly beneath,
 * sorts them by id and depth, finds a hash without collisions, and records the chain belonging to
 * each depth. The rows must be in their final order before indexing, because the slots hold row
 * positions.
 */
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
    // The inner layer has already merged the layers below it, so one level of copying is enough:
    // its depth 0 rows become depth 1 here, its depth 1 rows depth 2.
    if (const HookLayer* inner = next_.target<HookLayer>()) {
        for (const Row& row : inner->rows_) rows_.push_back({row.entry, row.depth + 1});
        // Stability matters: this layer's rows come first in the vector, so for an equal id the
        // outer row stays ahead and is tried first.
        std::stable_sort(rows_.begin(), rows_.end(),
                         [](const Row& a, const Row& b) { return a.entry.routine < b.entry.routine; });
    }
    indexRows();
    findChains();
}

HookLayer::HookLayer(const HookLayer& other)
    : rows_(other.rows_), slots_(other.slots_), multiplier_(other.multiplier_), shift_(other.shift_), next_(other.next_) {
    // The other layer's chain pointers lead into its own next, so they are found afresh here; the
    // slots hold indices and can be copied as they are.
    findChains();
}

// A moved std::function keeps its (heap-held) target where it was, so only the first pointer,
// to this layer's own next, moves.
HookLayer::HookLayer(HookLayer&& other) noexcept
    : rows_(std::move(other.rows_)), slots_(std::move(other.slots_)), multiplier_(other.multiplier_), shift_(other.shift_),
      next_(std::move(other.next_)), chains_(std::move(other.chains_)) {
    if (!chains_.empty()) chains_.front() = &next_;
}

HookLayer& HookLayer::operator=(const HookLayer& other) {
    // The copy is completed before anything is assigned, so a failed allocation leaves this layer
    // unchanged.
    if (this != &other) *this = HookLayer(other);
    return *this;
}

HookLayer& HookLayer::operator=(HookLayer&& other) noexcept {
    if (this != &other) {
        rows_ = std::move(other.rows_);
        slots_ = std::move(other.slots_);
        multiplier_ = other.multiplier_;
        shift_ = other.shift_;
        next_ = std::move(other.next_);
        chains_ = std::move(other.chains_);
        if (!chains_.empty()) chains_.front() = &next_;
    }
    return *this;
}

void HookLayer::indexRows() {
    // Slots store the row index plus one in 16 bits, with 0 meaning empty, which bounds the row
    // count.
    if (rows_.size() >= 0xFFFF) throw std::logic_error("hook chain answers too many routine ids");
    std::vector<std::uint32_t> ids;
    for (const Row& row : rows_) {
        if (ids.empty() || ids.back() != row.entry.routine) ids.push_back(row.entry.routine);
    }
    // A multiplier that sends every id to a slot of its own: the smallest table (at least twice
    // the ids) where one of a few hundred odd multipliers does.
    for (std::size_t size = std::max<std::size_t>(16, std::bit_ceil(ids.size() * 2)); size <= 0x10000; size *= 2) {
        // Keeps just the top bits of the product: a size of 16 gives a shift of 28 and slots 0 to
        // 15.
        const auto shift = 32u - static_cast<std::uint32_t>(std::countr_zero(size));
        for (std::uint32_t attempt = 0; attempt < 512; ++attempt) {
            const std::uint32_t multiplier = 0x9E3779B1u + 2u * 0x10001u * attempt;
            slots_.assign(size, 0);
            bool clash = false;
            for (std::size_t i = 0; i < rows_.size() && !clash; ++i) {
                // Later rows of an id would hash to the same slot and count as a clash; they are
                // reached by walking on from the first.
                if (i > 0 && rows_[i - 1].entry.routine == rows_[i].entry.routine) continue;  // the first of an id
                std::uint16_t& slot = slots_[(rows_[i].entry.routine * multiplier) >> shift];
                clash = slot != 0;
                slot = static_cast<std::uint16_t>(i + 1);
            }
            if (!clash) {
                multiplier_ = multiplier;
                shift_ = shift;
                return;
            }
        }
    }
    throw std::logic_error("hook chain answers too many routine ids");
}

void HookLayer::findChains() {
    chains_.clear();
    const OriginalHook* chain = &next_;
    chains_.push_back(chain);
    // Stops at the first function that is not a table layer. With two layers above it, the list
    // holds two pointers, and the last also serves ids that no row answers.
    while (const HookLayer* inner = chain->target<HookLayer>()) {
        chain = &inner->next_;
        chains_.push_back(chain);
    }
}

OriginalHook makeHookLayer(std::span<const HookEntry> table, const OriginalHook& next) {
    return HookLayer(table, next);
}

}  // namespace morvath::original
