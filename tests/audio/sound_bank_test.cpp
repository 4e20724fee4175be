// Sound bank files: the header and size checks, pitch to rate, empty entries and where an entry's
// data ends.
#include <gtest/gtest.h>

#include "audio/sound_bank.h"
#include "fixtures/error_of.h"
#include "fixtures/sound_bank_writer.h"

namespace morvath {
namespace {

using fixtures::AdpcmBlock;
using fixtures::Bytes;
using fixtures::kAdpcmEnd;
using fixtures::SoundBankWriter;
using testing::errorOf;

struct LayoutCase {
    const char* name;
    Bytes file;
    const char* error;
};

// This helper and the next change the file's length and leave its fields alone, so the sizes in
// the header no longer add up to it.
Bytes withExtraByte(Bytes b) {
    b.push_back(0);
    return b;
}
Bytes withoutLastByte(Bytes b) {
    b.pop_back();
    return b;
}

TEST(SoundBankLayout, HeaderCountAndSizeAreChecked) {
    // The count may be 1 to 128. The bank's parts have to add up to the file's exact length, so
    // one byte more or less is refused, and so is a count raised to 3 over two entries. The size
    // 0xFFFFFFF0 would wrap a 32-bit sum. The text (no error) is what errorOf returns when the
    // parse succeeds.
    const LayoutCase cases[] = {
        {"seven_bytes", Bytes(7, 1), "Invalid PS1 sound bank header"},
        {"count_0", SoundBankWriter().countField(0).build(), "Invalid PS1 sound bank layout"},
        {"count_129", SoundBankWriter().sounds(129).build(), "Invalid PS1 sound bank layout"},
        {"one_byte_long", withExtraByte(SoundBankWriter().sounds(3).build()), "Invalid PS1 sound bank layout"},
        {"one_byte_short", withoutLastByte(SoundBankWriter().sounds(3).build()), "Invalid PS1 sound bank layout"},
        {"count_beyond_the_table", SoundBankWriter().sounds(2).countField(3).build(), "Invalid PS1 sound bank layout"},
        {"data_size_past_the_end", SoundBankWriter().sounds(2).dataSizeField(0xFFFFFFF0u).build(),
         "Invalid PS1 sound bank layout"},
        {"count_128_loads", SoundBankWriter().sounds(128).build(), "(no error)"},
        {"count_1_loads", SoundBankWriter().sounds(1).build(), "(no error)"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { parseSoundBank(c.file); }), c.error) << c.name;
}

TEST(SoundBankLayout, FullBankDecodesEveryEntry) {
    const auto bank = parseSoundBank(SoundBankWriter().sounds(128, 4096, 3).build());
    ASSERT_EQ(bank.size(), 128u);
    for (const auto& sound : bank) {
        ASSERT_TRUE(sound);
        // An ADPCM block decodes to 28 samples, so three blocks give 84.
        EXPECT_EQ(sound->samples.size(), 84u);
        EXPECT_EQ(sound->channels, 1u);
        EXPECT_EQ(sound->sampleRate, 44100u);
    }
}

TEST(SoundBankPitch, RateIsPitchTimes44100Over4096RoundedAtLeast1000) {
    const struct {
        std::uint32_t pitch;
        std::uint32_t rate;
    } cases[] = {{4096, 44100}, {2048, 22050}, {93, 1001}, {92, 1000}, {2, 1000},
                 {1000, 10767},  // 10766.6 rounds up
                 {8192, 88200}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
    // 93 gives 1001.3 and is rounded down to 1001, while 92 gives 990.5 and is raised to the floor
    // of 1000. For the largest pitch the product with 44100 needs 64 bits, and the rate, too big
    // for its type, is held at 0xFFFFFFFF.
    for (const auto& c : cases) EXPECT_EQ(sampleRateOfPitch(c.pitch), c.rate) << c.pitch;

    // The same through the file.
    const auto block = AdpcmBlock::filled(1, 12, 0, kAdpcmEnd);
    const auto bank = parseSoundBank(
        SoundBankWriter().entry(4096, {block}).entry(2048, {block}).entry(93, {block}).entry(92, {block}).build());
    EXPECT_EQ(bank[0]->sampleRate, 44100u);
    EXPECT_EQ(bank[1]->sampleRate, 22050u);
    EXPECT_EQ(bank[2]->sampleRate, 1001u);
    EXPECT_EQ(bank[3]->sampleRate, 1000u);
}

TEST(SoundBankEntries, EmptyEntriesHaveNoSound) {
    const auto block = AdpcmBlock::filled(1, 12, 0, kAdpcmEnd);
    // Four 16-byte blocks and 8 extra bytes make 72 bytes of data. Offset 72 is therefore just
    // past the end, and offset 64 leaves 8 bytes, half a block. An entry that cannot play stays in
    // the list as a null pointer, so later entries keep their numbers.
    const auto bank = parseSoundBank(SoundBankWriter()
                                         .entry(0, {block})     // pitch 0
                                         .entry(1, {block})     // pitch 1
                                         .entry(2, {block})     // pitch 2: plays
                                         .entryAt(4096, 72)     // offset == data size
                                         .entryAt(4096, 999)    // offset past the data
                                         .entryAt(4096, 64)     // not even one whole block left
                                         .entry(4096, {block})  // plays
                                         .data(Bytes(8, 0))
                                         .build());
    ASSERT_EQ(bank.size(), 7u);
    const bool filled[] = {false, false, true, false, false, false, true};
    for (std::size_t i = 0; i < bank.size(); ++i) EXPECT_EQ(bank[i] != nullptr, filled[i]) << "entry " << i;
}

// An entry's start is known but its end is not: decoding runs on over entry boundaries until a
// block with the end flag, or until no whole block is left.
TEST(SoundBankEntries, DataRunsIntoTheNextEntryUntilTheEndFlag) {
    const auto open = AdpcmBlock::filled(1, 12, 0);
    const auto end = AdpcmBlock::filled(2, 12, 0, kAdpcmEnd);
    const auto bank = parseSoundBank(SoundBankWriter()
                                         .entry(4096, {open, open})  // no end flag: goes on into entry 1
                                         .entry(4096, {end})
                                         .entry(4096, {open})  // last entry, no end flag: up to the file's end
                                         .data(Bytes(20, 0))
                                         .build());
    // Two blocks of its own and the one of entry 1 make 84 samples. Sample 56 is the first of the
    // third block and has entry 1's value, 2.
    EXPECT_EQ(bank[0]->samples.size(), 84u);
    EXPECT_EQ(bank[0]->samples[56], 2.0f);
    EXPECT_EQ(bank[1]->samples.size(), 28u);
    EXPECT_EQ(bank[2]->samples.size(), 56u);  // its block and one whole block of the 20 extra bytes
}

TEST(SoundBankEntries, EveryEntryStartsWithoutHistory) {
    // The second entry's block holds zero values but uses a filter that predicts from earlier
    // samples. If the decoder carried its history over, the loud end of the first entry would show
    // up in the first sample here.
    const auto bank = parseSoundBank(SoundBankWriter()
                                         .entry(4096, {AdpcmBlock::filled(7, 0, 0, kAdpcmEnd)})
                                         .entry(4096, {AdpcmBlock::filled(0, 12, 1, kAdpcmEnd)})
                                         .build());
    EXPECT_EQ(bank[1]->samples[0], 0.0f);
}

}  // namespace
}  // namespace morvath
