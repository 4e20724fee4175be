#pragma once
// The mapped image of the console game and the bounds-checked view every routine uses.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace morvath::original {

inline constexpr std::uint32_t kMappedImageSize = 0x800000;

// The accessors' bounds tests steer no fuzzing (an access passes or throws), yet traced they
// would cost the fuzz programs most of their time, since every routine reads and writes through
// them: the fuzz build leaves the accessors out of its coverage.
#if defined(__clang__)
#define MORVATH_ACCESSOR __attribute__((no_sanitize("coverage")))
#else
#define MORVATH_ACCESSOR
#endif

[[noreturn]] void throwOutsideMappedImage();

// Writes that land on the enemy records (the pool at 0x300000) or on their active-list head,
// counted per thread. An index built from the enemy records (the projectile hit test keeps one
// for the length of a projectile pass) stays exact while this count stands still, whatever ran in
// between; the count costs a compare per write.
struct EnemyRecordWatch {
    static constexpr std::uint32_t kPool = 0x300000;
    static constexpr std::uint32_t kPoolBytes = 128 * 208;
    static constexpr std::uint32_t kActiveHead = 2319840;  // u32

    // True when [offset, offset + width) touches a watched byte.
    static constexpr bool touches(std::uint32_t offset, std::uint64_t width) {
        const std::uint64_t end = static_cast<std::uint64_t>(offset) + width;
        return (end > kPool && offset < kPool + kPoolBytes) || (end > kActiveHead && offset < kActiveHead + 4);
    }
    // True when [offset, offset + width) lies wholly inside the pool.
    static constexpr bool insidePool(std::uint32_t offset, std::uint64_t width) {
        return offset >= kPool && static_cast<std::uint64_t>(offset) + width <= kPool + kPoolBytes;
    }
};
inline thread_local std::uint64_t enemyRecordWrites = 0;

// A view of the mapped image: a byte pointer and a size, copied by value into every routine.
// Every access is little-endian and checked against the size in 64 bits, so offsets never wrap.
struct PlayerControlMemory {
    std::uint8_t* data = nullptr;
    std::uint64_t size = 0;

    MORVATH_ACCESSOR std::uint8_t read8(std::uint32_t offset) const {
        check(offset, 1);
        return data[offset];
    }

    MORVATH_ACCESSOR std::uint16_t read16(std::uint32_t offset) const {
        check(offset, 2);
        std::uint16_t v;
        std::memcpy(&v, data + offset, 2);  // one load: the check keeps offset + 1 from wrapping
        return hostToImage16(v);
    }

    MORVATH_ACCESSOR std::uint32_t read32(std::uint32_t offset) const {
        check(offset, 4);
        std::uint32_t v;
        std::memcpy(&v, data + offset, 4);
        return hostToImage(v);
    }

    MORVATH_ACCESSOR void write8(std::uint32_t offset, std::uint8_t value) const {
        check(offset, 1);
        watch(offset, 1);
        data[offset] = value;
    }

    // One byte inside (offset = size - 1): the low byte is stored, then the call throws.
    MORVATH_ACCESSOR void write16(std::uint32_t offset, std::uint16_t value) const {
        if (fits(offset, 2)) {
            watch(offset, 2);
            const std::uint16_t stored = hostToImage16(value);
            std::memcpy(data + offset, &stored, 2);
            return;
        }
        write8(offset, static_cast<std::uint8_t>(value));
        throwOutsideMappedImage();
    }

    // Straddling the end: every byte inside is stored in ascending order, then the call throws.
    MORVATH_ACCESSOR void write32(std::uint32_t offset, std::uint32_t value) const {
        if (fits(offset, 4)) {
            watch(offset, 4);
            const std::uint32_t stored = hostToImage(value);
            std::memcpy(data + offset, &stored, 4);
            return;
        }
        write16(offset, static_cast<std::uint16_t>(value));
        write16(offset + 2, static_cast<std::uint16_t>(value >> 16));
        throwOutsideMappedImage();  // unreachable unless offset + 2 wrapped back inside
    }

    // Signed readings of the same fields (positions, heights, angles and velocities are i16).
    std::int16_t readI16(std::uint32_t offset) const { return static_cast<std::int16_t>(read16(offset)); }
    std::int32_t readI32(std::uint32_t offset) const { return static_cast<std::int32_t>(read32(offset)); }
    std::int8_t readI8(std::uint32_t offset) const { return static_cast<std::int8_t>(read8(offset)); }

    // Byte runs behave as byte-by-byte accessor calls: the bytes inside are copied, and the call
    // throws at the first byte outside.
    void readBytes(std::uint32_t offset, std::span<std::uint8_t> out) const;
    void writeBytes(std::uint32_t offset, std::span<const std::uint8_t> bytes) const;
    void fill(std::uint32_t offset, std::uint32_t count, std::uint8_t value) const;

    MORVATH_ACCESSOR bool fits(std::uint32_t offset, std::uint64_t width) const {
        return static_cast<std::uint64_t>(offset) + width <= size;
    }
    MORVATH_ACCESSOR void check(std::uint32_t offset, std::uint64_t width) const {
        if (!fits(offset, width)) throwOutsideMappedImage();
    }
    MORVATH_ACCESSOR static void watch(std::uint32_t offset, std::uint64_t width) {
        if (EnemyRecordWatch::touches(offset, width)) ++enemyRecordWrites;
    }

    // The image is little-endian; on a little-endian host (every target) this is no work.
    static std::uint16_t hostToImage16(std::uint16_t v) {
        if constexpr (std::endian::native == std::endian::little) {
            return v;
        } else {
            return static_cast<std::uint16_t>((v >> 8) | (v << 8));
        }
    }
    static std::uint32_t hostToImage(std::uint32_t v) {
        if constexpr (std::endian::native == std::endian::little) {
            return v;
        } else {
            return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
        }
    }
};

// The 8 MiB image itself: allocated zero-filled once and never reallocated, so views stay valid.
class MappedGameData {
public:
    MappedGameData() : bytes_(kMappedImageSize, 0) {}

    PlayerControlMemory view() { return PlayerControlMemory{bytes_.data(), bytes_.size()}; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::span<std::uint8_t> bytes() { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace morvath::original
