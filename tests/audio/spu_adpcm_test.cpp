// ADPCM blocks with hand-computed samples: every filter with the history of a previous block,
// shifts 0 and 12, saturation at both ends, out-of-range shift and filter values, and where a
// sound ends.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "audio/spu_adpcm.h"
#include "fixtures/sound_bank_writer.h"

namespace morvath {
namespace {

using fixtures::AdpcmBlock;
using fixtures::adpcmBlocks;
using fixtures::kAdpcmEnd;

// Copies count samples starting at index from. Neither bound is checked, so from + count must not
// pass the end; the table test asserts the decoded size before it calls this.
std::vector<float> head(const std::vector<float>& samples, std::size_t from, std::size_t count) {
    return {samples.begin() + static_cast<std::ptrdiff_t>(from),
            samples.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

struct BlockCase {
    const char* name;
    std::vector<AdpcmBlock> blocks;
    std::size_t from;  // first sample compared
    std::vector<float> expected;
};

// A first block of 4096s (filter 0, shift 0, value 1) gives the second block its history.
const AdpcmBlock kHistory4096 = AdpcmBlock::filled(1, 0, 0);

// The arguments of filled are value, shift, filter and, where given, flags. A sample is value *
// 4096 >> shift plus a prediction from the two samples before it, rounded to the nearest whole
// number. In filter3_shift4 the history is 8192, so the prediction is (98 * 8192 - 55 * 8192) / 64
// = 5504; 5 * 4096 >> 4 adds 1280, giving 6784. The next sample is (98 * 6784 - 55 * 8192) / 64 +
// 1280 = 4628.
const BlockCase kBlockCases[] = {
    {"filter0_shift12_is_the_value", {AdpcmBlock::filled(7, 12, 0)}, 0, {7, 7, 7}},
    {"filter0_shift12_negative", {AdpcmBlock::filled(-8, 12, 0)}, 0, {-8, -8, -8}},
    {"filter0_shift0_scales_by_4096", {AdpcmBlock::filled(7, 0, 0)}, 0, {28672, 28672}},
    {"filter0_ignores_history", {kHistory4096, AdpcmBlock::filled(0, 12, 0)}, 28, {0, 0, 0, 0}},
    {"filter1_with_history", {kHistory4096, AdpcmBlock::filled(0, 12, 1)}, 28, {3840, 3600, 3375, 3164}},
    {"filter2_with_history", {kHistory4096, AdpcmBlock::filled(0, 12, 2)}, 28, {4032, 3917, 3762, 3577}},
    {"filter3_with_history", {kHistory4096, AdpcmBlock::filled(0, 12, 3)}, 28, {2752, 694, -1302, -2590}},
    {"filter4_with_history", {kHistory4096, AdpcmBlock::filled(0, 12, 4)}, 28, {3968, 3724, 3379, 2950}},
    {"filter4_negative_history_rounds_down",
     {AdpcmBlock::filled(-3, 0, 0), AdpcmBlock::filled(-1, 12, 4)}, 28, {-11905, -11175, -10142}},
    {"filter3_shift4_adds_to_the_prediction",
     {AdpcmBlock::filled(2, 0, 0), AdpcmBlock::filled(5, 4, 3)}, 28, {6784, 4628, 2537}},
    {"filter1_accumulates_within_a_block", {AdpcmBlock::filled(1, 12, 1)}, 0, {1, 2, 3, 4}},
    {"saturates_at_32767", {AdpcmBlock::filled(7, 0, 1)}, 0, {28672, 32767, 32767}},
    {"saturates_at_minus_32768", {AdpcmBlock::filled(-8, 0, 1)}, 0, {-32768, -32768, -32768}},
    {"shift13_acts_as_12", {AdpcmBlock::filled(7, 13, 0)}, 0, {7, 7}},
    {"shift15_acts_as_12", {AdpcmBlock::filled(-8, 15, 0)}, 0, {-8, -8}},
    {"filter5_acts_as_0", {kHistory4096, AdpcmBlock::filled(1, 12, 5)}, 28, {1, 1, 1}},
    {"filter7_acts_as_0", {kHistory4096, AdpcmBlock::filled(-1, 12, 7)}, 28, {-1, -1, -1}},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name when a
// case fails.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class AdpcmBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(AdpcmBlocks, DecodeToTheHandComputedSamples) {
    const auto& c = GetParam();
    const auto samples = decodeSpuAdpcm(adpcmBlocks(c.blocks), 0);
    // A block holds 28 samples. A wrong size has to stop the test here, because head would read
    // past the end of a short result.
    ASSERT_EQ(samples.size(), c.blocks.size() * 28);
    EXPECT_EQ(head(samples, c.from, c.expected.size()), c.expected);
}

// The row's name becomes part of the test's name, so it must be unique in the table and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, AdpcmBlocks, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdpcmBlocks, NibblesAreReadLowHalfFirst) {
    AdpcmBlock block;
    for (std::size_t i = 0; i < 28; ++i) block.samples[i] = static_cast<std::int8_t>(i % 2 == 0 ? 3 : -4);
    const auto bytes = block.bytes();
    // Two header bytes come first, so bytes[2] holds samples 0 and 1. In four bits -4 is 0xC.
    EXPECT_EQ(bytes[2], 0xC3);  // -4 high, 3 low
    const auto samples = decodeSpuAdpcm(bytes, 0);
    EXPECT_EQ(head(samples, 0, 4), (std::vector<float>{3, -4, 3, -4}));
}

struct EndCase {
    const char* name;
    std::vector<std::uint8_t> flags;  // one block per entry
    std::size_t extraBytes;           // a partial block after them
    std::size_t samples;
};

// The block that carries the end flag is still decoded, hence 28 samples and not 0. Bit 0 decides:
// 0x07 has it, 0x06 does not.
const EndCase kEndCases[] = {
    {"end_flag_on_the_first_block", {kAdpcmEnd, 0, 0}, 0, 28},
    {"end_flag_on_the_last_block", {0, 0, kAdpcmEnd}, 0, 84},
    {"no_end_flag_runs_to_the_last_whole_block", {0, 0, 0}, 15, 84},
    {"loop_and_repeat_flags_do_not_end", {0x04, 0x02, 0x06}, 0, 84},
    {"end_flag_with_loop_bits_ends", {0x07, 0}, 0, 28},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class AdpcmEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(AdpcmEnd, SoundEndsAtTheFlagOrTheLastWholeBlock) {
    const auto& c = GetParam();
    std::vector<AdpcmBlock> blocks;
    for (auto f : c.flags) blocks.push_back(AdpcmBlock::filled(1, 12, 0, f));
    auto bytes = adpcmBlocks(blocks);
    // 15 extra bytes are one short of a block. If the tail were decoded as a block, the result
    // would be 112 samples instead of 84.
    bytes.resize(bytes.size() + c.extraBytes, 0x11);
    EXPECT_EQ(decodeSpuAdpcm(bytes, 0).size(), c.samples);
}

INSTANTIATE_TEST_SUITE_P(Table, AdpcmEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdpcmEnd, NoWholeBlockGivesNothing) {
    const std::vector<std::uint8_t> bytes(40, 0);
    // Offset 25 leaves 15 of the 40 bytes and offset 24 exactly the 16 of one block. Offset 41
    // lies past the end, where an unsigned size minus offset would wrap to a huge count.
    EXPECT_TRUE(decodeSpuAdpcm(bytes, 25).empty());
    EXPECT_TRUE(decodeSpuAdpcm(bytes, 40).empty());
    EXPECT_TRUE(decodeSpuAdpcm(bytes, 41).empty());
    EXPECT_EQ(decodeSpuAdpcm(bytes, 24).size(), 28u);
}

}  // namespace
}  // namespace morvath
