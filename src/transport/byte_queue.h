#pragma once
// Bytes waiting to be parsed or sent: appended at the back, taken from the front. Taken bytes
// are dropped lazily, so a large frame arriving in small pieces is never moved piece by piece.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace morvath::transport {

class ByteQueue {
public:
    void append(std::span<const std::uint8_t> bytes) {
        compact();
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    // Room for `count` more bytes at the back, to be filled in place.
    std::span<std::uint8_t> grow(std::size_t count) {
        compact();
        const std::size_t at = bytes_.size();
        bytes_.resize(at + count);
        return {bytes_.data() + at, count};
    }
    void shrinkBy(std::size_t count) { bytes_.resize(bytes_.size() - count); }

    std::size_t size() const { return bytes_.size() - start_; }
    bool empty() const { return size() == 0; }
    const std::uint8_t* data() const { return bytes_.data() + start_; }
    std::uint8_t* data() { return bytes_.data() + start_; }
    std::span<const std::uint8_t> view() const { return {data(), size()}; }
    void consume(std::size_t count) { start_ += count; }
    void clear() {
        bytes_.clear();
        bytes_.shrink_to_fit();
        start_ = 0;
    }

private:
    // Moves the waiting bytes to the front once the taken ones are at least as many.
    void compact() {
        if (start_ == 0 || start_ < size()) return;
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t start_ = 0;
};

}  // namespace morvath::transport
