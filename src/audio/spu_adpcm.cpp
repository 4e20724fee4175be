/*
 * Expands four-bit ADPCM blocks into float samples. Each block header picks a shift and a pair of
 * prediction weights, and each output sample feeds the prediction of the next.
 */
#include "audio/spu_adpcm.h"

#include <algorithm>
#include <array>

namespace morvath {

namespace {

// Prediction weights in 64ths of the latest and the one before it, by filter number.
struct FilterWeights {
    std::int32_t latest;
    std::int32_t previous;
};
constexpr std::array<FilterWeights, SpuAdpcmBlock::kFilterCount> kFilters{{
    {0, 0},
    {60, 0},
    {115, -52},
    {98, -55},
    {122, -60},
}};

}  // namespace

std::vector<float> decodeSpuAdpcm(std::span<const std::uint8_t> data, std::size_t offset) {
    std::vector<float> samples;
    // Must come before the subtraction below, which would wrap for an offset past the end.
    if (offset > data.size()) return samples;
    const std::size_t blocks = (data.size() - offset) / SpuAdpcmBlock::kSize;
    // Declared outside the block loop because the history carries over from one block to the next.
    std::int32_t latest = 0;
    std::int32_t previous = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const auto block = data.subspan(offset + b * SpuAdpcmBlock::kSize, SpuAdpcmBlock::kSize);
        const std::uint8_t header = block[SpuAdpcmBlock::kHeader];
        // Out-of-range values behave as the console's decoder treats them.
        const std::uint32_t shift = std::min<std::uint32_t>(header & 0x0F, SpuAdpcmBlock::kMaxShift);
        std::uint32_t filter = (header >> 4) & 0x07;
        if (filter >= SpuAdpcmBlock::kFilterCount) filter = 0;
        const FilterWeights weights = kFilters[filter];

        for (std::size_t i = 0; i < SpuAdpcmBlock::kSamples; ++i) {
            const std::uint8_t pair = block[SpuAdpcmBlock::kFirstSampleByte + i / 2];
            const std::uint32_t nibble = (i % 2 == 0) ? (pair & 0x0F) : (pair >> 4);
            // Sign-extends the four bits: 0xF becomes -1 and 0x7 stays 7.
            const std::int32_t signedNibble = static_cast<std::int32_t>(nibble << 28) >> 28;
            const std::int32_t scaled = (signedNibble * 4096) >> shift;
            // Adding 32 rounds the division by 64: with filter 1 and a latest sample of 100, 6032
            // >> 6 gives 94.
            const std::int32_t predicted = (weights.latest * latest + weights.previous * previous + 32) >> 6;
            const std::int32_t sample = std::clamp(scaled + predicted, -32768, 32767);
            samples.push_back(static_cast<float>(sample));
            // The history holds the clamped value, so an overshoot does not build up in later
            // predictions.
            previous = latest;
            latest = sample;
        }
        // Tested after decoding, so the flagged block's own samples are kept.
        if (block[SpuAdpcmBlock::kFlags] & SpuAdpcmBlock::kEndFlag) break;
    }
    return samples;
}

}  // namespace morvath
