#include "coop/codec/state_delta.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "core/unchanged_span.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvath::coop {
namespace {

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

constexpr std::size_t kRunHeader = 8;  // offset and length
constexpr std::size_t kSmallRun = 16;  // runs this short are copied as one fixed-size block

// The most bytes the runs of the last `remaining` bytes of a state can take in a packet: a run
// is either followed by 17 unsent bytes, which pay for its header, or ends where the next run
// starts 65536 bytes after it, or is the last; so at most every byte, a header per 65536 bytes
// and one more.
std::size_t largestDelta(std::size_t remaining) {
    return remaining + (remaining + 8191) / 8192 + 2 * kRunHeader;
}

// Copies the runs written between `from` and `to` into `baseline` (nothing when it is null).
void copyRuns(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t* baseline) {
    if (baseline == nullptr) return;
    while (from < to) {
        const std::uint64_t header = load64(from);
        const auto offset = static_cast<std::uint32_t>(header);
        const auto length = static_cast<std::uint32_t>(header >> 32);
        if (length <= kSmallRun) {
            std::copy_n(from + kRunHeader, length, baseline + offset);
        } else {
            std::memcpy(baseline + offset, from + kRunHeader, length);
        }
        from += kRunHeader + length;
    }
}

// What the state is compared with: the sender's baseline, or zeros when the delta resets.
struct BaselineBytes {
    const std::uint8_t* bytes;
    // The first group from `from` on that may hold a change (see skipUnchanged).
    std::size_t skip(const std::uint8_t* state, std::size_t from, std::size_t size) const {
        return skipUnchanged(state, bytes, from, size);
    }
    std::uint8_t at(std::size_t i) const { return bytes[i]; }
#if defined(__SSE2__)
    __m128i load(std::size_t i) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)); }
#endif
};
struct ZeroBytes {
    std::size_t skip(const std::uint8_t*, std::size_t from, std::size_t) const { return from; }
    std::uint8_t at(std::size_t) const { return 0; }
#if defined(__SSE2__)
    __m128i load(std::size_t) const { return _mm_setzero_si128(); }
#endif
};

// Finds the runs a byte-by-byte walk would find, one 64-byte block at a time: each block gives a
// mask with one bit per byte, set where the state differs, and the set bits extend or end the
// open run.
template <typename Old>
class DifferenceScan {
public:
    DifferenceScan(std::span<const std::uint8_t> state, Old old) : state_(state.data()), size_(state.size()), old_(old) {}

    // Appends every run and the end mark and copies the runs into `baseline` when it is given;
    // false when a run would pass the packet limit, with the baseline untouched. A run reaches the
    // baseline while its bytes are still in the cache, once no later run can fail; until then
    // (near the limit) runs wait in the packet and are copied at the end.
    bool appendRuns(CoopPacket& packet, std::uint8_t* baseline) const {
        // The packet grows in steps and is written through a pointer; `used` is its true size.
        std::size_t used = packet.size();
        const auto room = [&](std::size_t n) {
            if (packet.size() - used < n) packet.resize(used + std::max<std::size_t>(n, used / 2 + 4096));
            return packet.data() + used;
        };
        const std::size_t waiting = used;
        bool safe = false;
        const auto append = [&](std::size_t start, std::size_t last) {
            if (!safe && used + largestDelta(size_ - start) <= kCoopPacketLimit) {
                safe = true;
                copyRuns(packet.data() + waiting, packet.data() + used, baseline);
            }
            const std::size_t length = last - start + 1;
            if (used + kRunHeader + length > kCoopPacketLimit) return false;
            std::uint8_t* out = room(kRunHeader + std::max(length, kSmallRun));
            store32(out, static_cast<std::uint32_t>(start));
            store32(out + 4, static_cast<std::uint32_t>(length));
            if (length <= kSmallRun && start + kSmallRun <= size_) {
                std::memcpy(out + kRunHeader, state_ + start, kSmallRun);  // the bytes past the run are overwritten later
            } else {
                std::memcpy(out + kRunHeader, state_ + start, length);
            }
            if (safe) copyRuns(out, out + kRunHeader + length, baseline);
            used += kRunHeader + length;
            return true;
        };

        // The open run, from `start` to its last differing byte `last`, when `open`.
        // The groups the baseline shows unchanged are passed over whole; their blocks would give
        // empty masks.
        static_assert(kUnchangedGroup % 64 == 0);
        bool open = false;
        std::size_t start = 0, last = 0;
        for (std::size_t group = old_.skip(state_, 0, size_); group < size_;
             group = old_.skip(state_, group + kUnchangedGroup, size_)) {
            const std::size_t groupEnd = std::min(size_, group + kUnchangedGroup);
            for (std::size_t block = group; block < groupEnd; block += 64) {
                std::uint64_t mask = differences(block);
                if (mask == 0) continue;
                if (mask == ~std::uint64_t{0} && open && last + 1 == block && block + 63 - start < kDeltaRunLimit) {
                    last = block + 63;  // a whole block of changes goes on the open run
                    continue;
                }
                do {
                    const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
                    mask &= mask - 1;
                    if (open) {
                        if (at - last <= kDeltaBridge + 1 && at - start < kDeltaRunLimit) {
                            last = at;
                            continue;
                        }
                        if (!append(start, last)) return false;
                    }
                    open = true;
                    start = last = at;
                } while (mask != 0);
            }
        }
        if (open && !append(start, last)) return false;
        if (!safe) copyRuns(packet.data() + waiting, packet.data() + used, baseline);
        store32(room(4), kDeltaEnd);
        packet.resize(used + 4);
        return true;
    }

private:
    // Bit k: the byte at `from` + k differs (bytes past the state's end do not).
    std::uint64_t differences(std::size_t from) const {
        std::uint64_t mask = 0;
#if defined(__SSE2__)
        if (from + 64 <= size_) {
            __m128i equal[4];
            for (std::size_t k = 0; k < 4; ++k) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state_ + from + 16 * k));
                equal[k] = _mm_cmpeq_epi8(s, old_.load(from + 16 * k));
            }
            // Most blocks are unchanged: one test says so.
            const __m128i all = _mm_and_si128(_mm_and_si128(equal[0], equal[1]), _mm_and_si128(equal[2], equal[3]));
            if (_mm_movemask_epi8(all) == 0xFFFF) return 0;
            for (int k = 3; k >= 0; --k) {
                mask = (mask << 16) | static_cast<std::uint16_t>(~_mm_movemask_epi8(equal[k]));
            }
            return mask;
        }
#endif
        const std::size_t end = std::min(size_, from + 64);
        for (std::size_t i = from; i < end; ++i) {
            if (state_[i] != old_.at(i)) mask |= std::uint64_t{1} << (i - from);
        }
        return mask;
    }

    const std::uint8_t* state_;
    std::size_t size_;
    Old old_;
};

}  // namespace

void encodeStateDelta(CoopPacket& packet, std::span<const std::uint8_t> state, std::vector<std::uint8_t>& baseline) {
    const std::size_t start = packet.size();
    const bool reset = baseline.size() != state.size();
    writeCoop(packet, reset ? kDeltaReset : kDeltaKeep);
    const bool fits = reset ? DifferenceScan(state, ZeroBytes{}).appendRuns(packet, nullptr)
                            : DifferenceScan(state, BaselineBytes{baseline.data()}).appendRuns(packet, baseline.data());
    if (!fits) {
        packet.resize(start);
        throw std::runtime_error("Co-op packet too large");
    }
    if (reset) baseline.assign(state.begin(), state.end());
}

namespace {

// Walks the runs after the reset word up to the end mark, checking each against the previous one
// and, when `expectedLength` is given, against the state's size. Leaves `reader` after the end.
void checkRuns(CoopPacketReader& reader, std::optional<std::uint64_t> expectedLength) {
    std::uint64_t previousEnd = 0;
    for (auto offset = reader.read<std::uint32_t>(); offset != kDeltaEnd; offset = reader.read<std::uint32_t>()) {
        const auto length = reader.read<std::uint32_t>();
        if (offset < previousEnd || length == 0 ||
            (expectedLength && (offset > *expectedLength || length > *expectedLength - offset))) {
            throw std::runtime_error("Invalid co-op state delta");
        }
        reader.take(length);
        previousEnd = std::uint64_t{offset} + length;
    }
}

void applyDelta(CoopPacketReader& reader, std::vector<std::uint8_t>& baseline, std::uint64_t expectedLength,
                std::vector<std::uint8_t>* previous, std::vector<std::uint64_t>* runs, bool* wasReset) {
    CoopPacketReader ahead = reader;
    const auto reset = ahead.read<std::uint32_t>();
    if (reset > kDeltaReset) throw std::runtime_error("Invalid co-op delta reset");
    if (reset == kDeltaKeep && baseline.size() != expectedLength) throw std::runtime_error("Missing co-op state baseline");
    const CoopPacketReader first = ahead;
    checkRuns(ahead, expectedLength);

    if (wasReset != nullptr) *wasReset = reset == kDeltaReset;
    if (reset == kDeltaReset) {
        if (previous != nullptr) *previous = std::move(baseline);
        baseline.assign(expectedLength, 0);
    }
    CoopPacketReader apply = first;
    for (auto offset = apply.read<std::uint32_t>(); offset != kDeltaEnd; offset = apply.read<std::uint32_t>()) {
        const auto bytes = apply.take(apply.read<std::uint32_t>());
        if (reset == kDeltaKeep && previous != nullptr) {
            previous->insert(previous->end(), baseline.begin() + offset, baseline.begin() + offset + bytes.size());
            runs->push_back(std::uint64_t{offset} << 32 | bytes.size());
        }
        std::memcpy(baseline.data() + offset, bytes.data(), bytes.size());
    }
    reader = ahead;
}

}  // namespace

void applyStateDelta(CoopPacketReader& reader, std::vector<std::uint8_t>& baseline, std::uint64_t expectedLength) {
    applyDelta(reader, baseline, expectedLength, nullptr, nullptr, nullptr);
}

void applyStateDelta(CoopPacketReader& reader, std::vector<std::uint8_t>& baseline, std::uint64_t expectedLength,
                     StateDeltaUndo& undo) {
    undo.clear();
    applyDelta(reader, baseline, expectedLength, &undo.previous_, &undo.runs_, &undo.reset_);
    undo.recorded_ = true;
}

void StateDeltaUndo::restore(std::vector<std::uint8_t>& baseline) {
    if (!recorded_) return;
    if (reset_) {
        baseline = std::move(previous_);
    } else {
        std::size_t at = 0;
        for (const std::uint64_t run : runs_) {
            const auto offset = static_cast<std::size_t>(run >> 32);
            const auto length = static_cast<std::size_t>(run & 0xFFFFFFFF);
            std::memcpy(baseline.data() + offset, previous_.data() + at, length);
            at += length;
        }
    }
    clear();
}

void StateDeltaUndo::clear() {
    recorded_ = reset_ = false;
    previous_.clear();
    runs_.clear();
}

std::span<const std::uint8_t> takeStateDelta(CoopPacketReader& reader) {
    CoopPacketReader ahead = reader;
    const std::uint64_t start = ahead.position();
    if (ahead.read<std::uint32_t>() > kDeltaReset) throw std::runtime_error("Invalid co-op delta reset");
    checkRuns(ahead, std::nullopt);
    CoopPacketReader whole = reader;
    const std::span<const std::uint8_t> bytes = whole.take(ahead.position() - start);
    reader = ahead;
    return bytes;
}

}  // namespace morvath::coop
