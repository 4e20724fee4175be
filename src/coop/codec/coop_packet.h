#pragma once
// The one binary layout of co-op peer messages and replay frame payloads: fields appended back to
// back, little-endian, without tags, padding or versions; both sides know the order from the
// message. Texts are a u32 byte count and the bytes (at most 4096); counted arrays a u32 count
// and the elements. A reader checks the bytes left before every read and bounds every count
// before it reserves anything.
//
// Failures are std::runtime_error with one of: "Co-op text too long", "Co-op packet too large",
// "Truncated co-op packet", "Invalid co-op text", "Invalid co-op collection", "Unexpected co-op
// packet data".

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace morvath::coop {

// Fixed-size records travel as they lie in memory, so the packet is little-endian only where the
// machine is.
static_assert(std::endian::native == std::endian::little);

using CoopPacket = std::vector<std::uint8_t>;

inline constexpr std::size_t kCoopPacketLimit = 8388608;  // 8 MiB
inline constexpr std::uint32_t kCoopTextLimit = 4096;

// A fixed-width value (u8 .. u64, i16 .. i64, f32, f64) or a fixed-size record made only of such
// fields whose wire layout is its memory layout (a ReplayCue, a LiftRecord, ...): any bytes read
// into it make a valid value.
template <typename T>
concept CoopField = std::is_trivially_copyable_v<T> && !std::is_same_v<std::remove_cv_t<T>, bool> &&
                    !std::is_pointer_v<T> && !std::is_enum_v<T>;

// A record whose wire layout is its own (a LightRecord as the level file stores it): T::kSize
// bytes, read by T::read and written by write.
template <typename T>
concept CoopLaidOutRecord = requires(const std::uint8_t* in, std::uint8_t* out, const T& record) {
    { T::kSize } -> std::convertible_to<std::size_t>;
    { T::read(in) } -> std::same_as<T>;
    record.write(out);
};

template <typename T>
concept CoopElement = CoopLaidOutRecord<T> || CoopField<T>;

// The bytes an element takes in a packet.
template <CoopElement T>
inline constexpr std::size_t kCoopSize = [] {
    if constexpr (CoopLaidOutRecord<T>) {
        return std::size_t{T::kSize};
    } else {
        return sizeof(T);
    }
}();

// Writing. Fixed-width values, records and counted arrays are not checked against the limit; the
// transport and the replay file check the whole packet.
template <CoopElement T>
void writeCoop(CoopPacket& packet, const T& value) {
    if constexpr (CoopLaidOutRecord<T>) {
        packet.resize(packet.size() + T::kSize);
        value.write(packet.data() + packet.size() - T::kSize);
    } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        packet.insert(packet.end(), bytes, bytes + sizeof(T));
    }
}
inline void writeCoopBytes(CoopPacket& packet, std::span<const std::uint8_t> bytes) {
    packet.insert(packet.end(), bytes.begin(), bytes.end());
}
// A u32 count, then each element.
template <CoopElement T>
void writeCoopArray(CoopPacket& packet, std::span<const T> elements) {
    writeCoop(packet, static_cast<std::uint32_t>(elements.size()));
    for (const T& element : elements) writeCoop(packet, element);
}

// "Co-op text too long" above 4096 bytes, with nothing appended. "Co-op packet too large" when
// the text would take the packet past 8 MiB; the count is then appended already and the caller
// drops the packet.
void writeCoopText(CoopPacket& packet, std::string_view text);
// The low byte of each character, so the 4096 limit counts characters. For texts of characters
// below 256 (what the game shows on screen and in menus).
void writeCoopWideText(CoopPacket& packet, std::wstring_view text);

// A read cursor over bytes it does not own; they must outlive it. A failed read throws and
// leaves the position where it was.
class CoopPacketReader {
public:
    explicit CoopPacketReader(std::span<const std::uint8_t> packet) : bytes_(packet.data()), size_(packet.size()) {}

    std::uint64_t size() const { return size_; }
    std::uint64_t position() const { return position_; }
    std::uint64_t remaining() const { return size_ - position_; }

    template <CoopElement T>
    T read() {
        const auto bytes = take(kCoopSize<T>);
        if constexpr (CoopLaidOutRecord<T>) {
            return T::read(bytes.data());
        } else {
            T value;
            std::memcpy(&value, bytes.data(), sizeof(T));
            return value;
        }
    }
    // The next `n` bytes, in place; "Truncated co-op packet" when fewer are left.
    std::span<const std::uint8_t> take(std::uint64_t n) {
        if (remaining() < n) throw std::runtime_error("Truncated co-op packet");
        const std::span<const std::uint8_t> out(bytes_ + position_, n);
        position_ += n;
        return out;
    }
    // A message's handler calls this after its last field: "Unexpected co-op packet data" when
    // bytes are left.
    void requireEnd() const {
        if (position_ != size_) throw std::runtime_error("Unexpected co-op packet data");
    }

private:
    const std::uint8_t* bytes_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

// "Invalid co-op text" for a count above 4096 (even when the bytes follow), "Truncated co-op
// packet" when the count or the bytes are cut short.
std::string readCoopText(CoopPacketReader& reader);
// Each byte becomes one character of the same value (0..255).
std::wstring readCoopWideText(CoopPacketReader& reader);

// A u32 count and that many elements. "Invalid co-op collection" when the count is above
// `maximum` (before anything is reserved), "Truncated co-op packet" when the count or the
// elements are cut short.
template <CoopElement T>
std::vector<T> readCoopArray(CoopPacketReader& reader, std::uint32_t maximum) {
    CoopPacketReader ahead = reader;
    const auto count = ahead.read<std::uint32_t>();
    if (count > maximum) throw std::runtime_error("Invalid co-op collection");
    // All elements must be there before anything is reserved for them.
    CoopPacketReader elements(ahead.take(std::uint64_t{count} * kCoopSize<T>));
    std::vector<T> out;
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(elements.read<T>());
    reader = ahead;
    return out;
}

}  // namespace morvath::coop
