#pragma once
// Counts every heap allocation of a benchmark program, for the figures that must show none.
// The replaced operators live here, so include this header from the program's one source file.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace morvath::bench {
inline std::atomic<std::uint64_t> heapAllocations{0};
}  // namespace morvath::bench

// The replaced pair allocates with malloc and frees with free; GCC cannot see that they match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    morvath::bench::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
