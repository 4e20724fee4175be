#pragma once
// The 64-bit content hash of replay frames, level files and the co-op build fingerprint: FNV-1a
// with the program's own offset basis. It detects damage and tells files apart; it is no
// protection against anyone who means to forge it.

#include <cstdint>
#include <span>

namespace morvath {

inline constexpr std::uint64_t kContentHashBasis = 0x14650fb0739d0383;
inline constexpr std::uint64_t kContentHashPrime = 0x100000001b3;

// The hash of `bytes`; pass the hash of earlier bytes as `hash` to go on over several pieces as
// if they were one stream.
constexpr std::uint64_t contentHash64(std::span<const std::uint8_t> bytes, std::uint64_t hash = kContentHashBasis) {
    for (const std::uint8_t b : bytes) hash = (hash ^ b) * kContentHashPrime;
    return hash;
}

}  // namespace morvath
