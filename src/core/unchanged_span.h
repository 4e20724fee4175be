#pragma once
// Skipping the unchanged stretches of a large state against its baseline: the co-op snapshot and
// the replay recorder compare the whole 8 MiB image every step, and almost all of it is the same.

#include <cstddef>
#include <cstdint>

namespace morvath {

inline constexpr std::size_t kUnchangedGroup = 256;

// The start of the first group of kUnchangedGroup bytes, counted from `from`, in which `state`
// and `baseline` (both `size` bytes long) differ: from + k × kUnchangedGroup for the smallest
// such k, or `size` when every byte from `from` on is the same. A last group shorter than the
// others counts like the rest. Uses the widest compare the processor offers.
std::size_t skipUnchanged(const std::uint8_t* state, const std::uint8_t* baseline, std::size_t from,
                          std::size_t size);

// Makes `to` equal to `from` (both `size` bytes, not overlapping), writing only the groups that
// differ: for tables that are copied back and forth every step and seldom change, comparing costs
// less than writing.
void copyChanged(std::uint8_t* to, const std::uint8_t* from, std::size_t size);

}  // namespace morvath
