#include "coop/state_delta.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace morvath::coop {
namespace {

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The index of the first set byte of a non-zero difference word (loads are little-endian).
std::size_t firstSetByte(std::uint64_t x) { return static_cast<std::size_t>(std::countr_zero(x)) / 8; }

// What the state is compared with: the sender's baseline, or zeros when the delta resets.
struct BaselineBytes {
    const std::uint8_t* bytes;
    std::uint64_t word(std::size_t i) const { return load64(bytes + i); }
    std::uint8_t byte(std::size_t i) const { return bytes[i]; }
};
struct ZeroBytes {
    std::uint64_t word(std::size_t) const { return 0; }
    std::uint8_t byte(std::size_t) const { return 0; }
};

// Finds differing bytes a word at a time; the runs it yields are those of a byte-by-byte walk.
template <typename Old>
class DifferenceScan {
public:
    DifferenceScan(std::span<const std::uint8_t> state, Old old) : state_(state.data()), size_(state.size()), old_(old) {}

    // The first index in [from, to) where the state differs, else `to`.
    std::size_t first(std::size_t from, std::size_t to) const {
        for (; from + 32 <= to; from += 32) {
            const std::uint64_t a = word(from), b = word(from + 8), c = word(from + 16), d = word(from + 24);
            if ((a | b | c | d) == 0) continue;
            if (a != 0) return from + firstSetByte(a);
            if (b != 0) return from + 8 + firstSetByte(b);
            if (c != 0) return from + 16 + firstSetByte(c);
            return from + 24 + firstSetByte(d);
        }
        for (; from + 8 <= to; from += 8) {
            if (const std::uint64_t x = word(from); x != 0) return from + firstSetByte(x);
        }
        if (from < to && from + 8 <= size_) {
            // A whole word still lies inside the state: keep only the bytes before `to`.
            const std::uint64_t x = word(from) & (~std::uint64_t{0} >> (8 * (8 - (to - from))));
            return x != 0 ? from + firstSetByte(x) : to;
        }
        for (; from < to; ++from) {
            if (state_[from] != old_.byte(from)) return from;
        }
        return to;
    }

    // Appends every run and the end mark; false when a run would pass the packet limit.
    bool appendRuns(CoopPacket& packet) const {
        for (std::size_t i = first(0, size_); i < size_; i = first(i, size_)) {
            // A run ends after 17 equal bytes in a row, at the end of the state, or at its cap.
            const std::size_t start = i;
            const std::size_t cap = std::min<std::size_t>(size_, start + kDeltaRunLimit);
            std::size_t last = start;
            for (;;) {
                const std::size_t window = std::min<std::size_t>(cap, last + kDeltaBridge + 2);
                const std::size_t next = first(last + 1, window);
                if (next == window) break;
                last = next;
            }
            const std::size_t length = last - start + 1;
            writeCoop(packet, static_cast<std::uint32_t>(start));
            writeCoop(packet, static_cast<std::uint32_t>(length));
            if (packet.size() + length > kCoopPacketLimit) return false;
            packet.insert(packet.end(), state_ + start, state_ + start + length);
            i = last + 1;
        }
        writeCoop(packet, kDeltaEnd);
        return true;
    }

private:
    std::uint64_t word(std::size_t i) const { return load64(state_ + i) ^ old_.word(i); }

    const std::uint8_t* state_;
    std::size_t size_;
    Old old_;
};

}  // namespace

void encodeStateDelta(CoopPacket& packet, std::span<const std::uint8_t> state, std::vector<std::uint8_t>& baseline) {
    const std::size_t start = packet.size();
    const bool reset = baseline.size() != state.size();
    writeCoop(packet, reset ? kDeltaReset : kDeltaKeep);
    const bool fits = reset ? DifferenceScan(state, ZeroBytes{}).appendRuns(packet)
                            : DifferenceScan(state, BaselineBytes{baseline.data()}).appendRuns(packet);
    if (!fits) {
        packet.resize(start);
        throw std::runtime_error("Co-op packet too large");
    }

    // The baseline follows once the whole delta stands, so a refused one leaves it in step with
    // what the receiver has.
    if (reset) {
        baseline.assign(state.begin(), state.end());
        return;
    }
    CoopPacketReader runs(std::span<const std::uint8_t>(packet).subspan(start + 4));
    for (auto offset = runs.read<std::uint32_t>(); offset != kDeltaEnd; offset = runs.read<std::uint32_t>()) {
        const auto bytes = runs.take(runs.read<std::uint32_t>());
        std::memcpy(baseline.data() + offset, bytes.data(), bytes.size());
    }
}

void applyStateDelta(CoopPacketReader& reader, std::vector<std::uint8_t>& baseline, std::uint64_t expectedLength) {
    CoopPacketReader ahead = reader;
    const auto reset = ahead.read<std::uint32_t>();
    if (reset > kDeltaReset) throw std::runtime_error("Invalid co-op delta reset");
    if (reset == kDeltaKeep && baseline.size() != expectedLength) throw std::runtime_error("Missing co-op state baseline");

    const CoopPacketReader runs = ahead;
    std::uint64_t previousEnd = 0;
    for (auto offset = ahead.read<std::uint32_t>(); offset != kDeltaEnd; offset = ahead.read<std::uint32_t>()) {
        const auto length = ahead.read<std::uint32_t>();
        if (offset < previousEnd || length == 0 || offset > expectedLength || length > expectedLength - offset) {
            throw std::runtime_error("Invalid co-op state delta");
        }
        ahead.take(length);
        previousEnd = std::uint64_t{offset} + length;
    }

    if (reset == kDeltaReset) baseline.assign(expectedLength, 0);
    CoopPacketReader apply = runs;
    for (auto offset = apply.read<std::uint32_t>(); offset != kDeltaEnd; offset = apply.read<std::uint32_t>()) {
        const auto bytes = apply.take(apply.read<std::uint32_t>());
        std::memcpy(baseline.data() + offset, bytes.data(), bytes.size());
    }
    reader = ahead;
}

}  // namespace morvath::coop
