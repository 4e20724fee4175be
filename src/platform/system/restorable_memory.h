#pragma once
// A block of memory that goes back to the bytes it was made with, at the cost of the pages
// written since: programs that run many short trials on one large image (the fuzz programs on
// the 8 MiB console image) reset it between trials without touching the pages a trial left
// alone. The block is a private copy-on-write mapping of a memory file that holds the saved
// bytes; a restore drops the written copies, and the next access sees the saved page again.
// Where the system offers no memory file, the block is ordinary memory and a restore copies
// all of it back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace morvath::plat {

class RestorableMemory {
public:
    // A block holding `saved` (its size is the block's size; empty gives an empty block).
    explicit RestorableMemory(std::span<const std::uint8_t> saved);
    // A block of `size` zero bytes.
    explicit RestorableMemory(std::size_t size);
    ~RestorableMemory();
    RestorableMemory(const RestorableMemory&) = delete;
    RestorableMemory& operator=(const RestorableMemory&) = delete;

    std::span<std::uint8_t> bytes() { return {data_, size_}; }
    // Every byte back to the saved one.
    void restore();
    // False when the block fell back to ordinary memory (a restore then copies it all).
    bool mapped() const { return mapped_; }

private:
    void map(std::span<const std::uint8_t> saved);

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    int file_ = -1;
    std::vector<std::uint8_t> fallback_;
    std::vector<std::uint8_t> saved_;  // the fallback's saved bytes
};

}  // namespace morvath::plat
