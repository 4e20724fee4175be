#pragma once
// The console sound processor's ADPCM: 16-byte blocks of 28 four-bit samples each, predicted from
// the two samples before them. Mono.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace morvath {

struct SpuAdpcmBlock {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kSamples = 28;
    // Byte 0: shift in the low four bits, filter in bits 4..6. Byte 1: flags. Bytes 2..15: the
    // samples, two a byte, low four bits first.
    static constexpr std::size_t kHeader = 0;
    static constexpr std::size_t kFlags = 1;
    static constexpr std::size_t kFirstSampleByte = 2;
    static constexpr std::uint8_t kEndFlag = 0x01;
    // Loop start and repeat flags exist too; a decoded sound never loops by itself, so they are
    // not read.

    static constexpr std::uint32_t kMaxShift = 12;
    static constexpr std::uint32_t kFilterCount = 5;
};

// The samples of one sound starting at `offset`, block after block, up to and including the
// first block with the end flag, or up to the last whole block of `data`. The result is on the
// 16-bit integer scale; empty when not even one whole block fits.
std::vector<float> decodeSpuAdpcm(std::span<const std::uint8_t> data, std::size_t offset);

}  // namespace morvath
