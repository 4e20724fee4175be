#include "world/assets/lz_frame.h"

#include <algorithm>
#include <stdexcept>

namespace morvath {

namespace {

// Item kinds by the first byte of a copy item.
constexpr std::uint8_t kShortCopyFirst = 0x60;  // 0x60..0xFF: two bytes from 256 - c back
constexpr std::uint8_t kLongCopyFirst = 0x50;   // 0x50..0x5F: length in a third byte
constexpr std::uint32_t kShortCopyLength = 2;
constexpr std::uint32_t kCopyBaseLength = 3;
constexpr std::uint32_t kLongCopyBaseLength = 8;
// The most output one input byte can yield (a 3-byte long copy of 263), used only to keep a
// hostile `size` from reserving memory the stream cannot fill.
constexpr std::uint64_t kMaxExpansion = 88;

[[noreturn]] void fail(const char* what) { throw std::runtime_error(what); }

class Input {
public:
    Input(std::span<const std::uint8_t> data, std::uint64_t pos) : data_(data), pos_(pos) {}
    std::uint8_t next() {
        if (pos_ >= data_.size()) fail("Truncated enemy sprite");
        return data_[pos_++];
    }
    std::uint64_t remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }

private:
    std::span<const std::uint8_t> data_;
    std::uint64_t pos_;
};

}  // namespace

std::vector<std::uint8_t> decompressLzFrame(std::span<const std::uint8_t> data, std::uint32_t start,
                                            std::uint32_t size) {
    if (start < data.size() && data.size() - start == size) {
        return std::vector<std::uint8_t>(data.begin() + start, data.end());
    }
    Input in(data, start);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, in.remaining() * kMaxExpansion)));
    std::uint32_t flags = 0;
    int decisionsLeft = 0;
    for (;;) {
        if (decisionsLeft == 0) {
            flags = in.next();
            decisionsLeft = 8;
        }
        const bool copy = flags & 1;
        flags >>= 1;
        --decisionsLeft;
        if (!copy) {
            if (out.size() == size) fail("Enemy frame size mismatch");
            out.push_back(in.next());
            continue;
        }
        const std::uint8_t c = in.next();
        std::uint32_t distance;
        std::uint32_t length;
        if (c >= kShortCopyFirst) {
            distance = 256u - c;
            length = kShortCopyLength;
        } else {
            distance = ((c & 0x0Fu) << 8) | in.next();
            if (distance == 0) {
                if (out.size() != size) fail("Enemy frame dimensions do not match data");
                return out;
            }
            length = c < kLongCopyFirst ? (c >> 4) + kCopyBaseLength : in.next() + kLongCopyBaseLength;
        }
        if (std::uint64_t{out.size()} + length > size || distance > out.size()) fail("Invalid enemy sprite match");
        // Byte by byte: a copy may overlap the bytes it writes.
        for (std::uint32_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
}

}  // namespace morvath
