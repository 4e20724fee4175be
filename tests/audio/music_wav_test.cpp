// Music WAV files: the chunk walk, the format checks and the sample conversion.
#include <gtest/gtest.h>

#include "audio/music_wav.h"
#include "fixtures/error_of.h"
#include "fixtures/wav_writer.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::WavWriter;
using testing::errorOf;

// The LIST payload is 5 bytes, so RIFF puts a pad byte after it. A walk that steps by the bare
// size would land one byte short and miss the data chunk.
TEST(MusicWav, ExtendedFmtAndAnOddListChunkBeforeDataLoad) {
    const auto file = WavWriter()
                          .fmt(1, 2, 22050, 16, 2)  // 18-byte fmt with the extension size
                          .chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'})
                          .data16({100, -200, 32767, -32768})
                          .build();
    const Sound sound = parseMusicWav(file);
    EXPECT_EQ(sound.sampleRate, 22050u);
    EXPECT_EQ(sound.channels, 2u);
    // Samples keep their 16-bit scale as floats and stay interleaved, so four values over two
    // channels make two frames.
    EXPECT_EQ(sound.samples, (std::vector<float>{100, -200, 32767, -32768}));
    EXPECT_EQ(sound.frameCount(), 2u);
}

// A byte becomes (byte - 128) * 256, which puts 8-bit sound on the 16-bit scale: 255 gives 127 *
// 256 = 32512 and 0 gives -32768.
TEST(MusicWav, EightBitSamplesCentreOn128) {
    const Sound sound = parseMusicWav(WavWriter().pcm(1, 11025, 8).data8({128, 255, 0, 129}).build());
    EXPECT_EQ(sound.samples, (std::vector<float>{0, 32512, -32768, 256}));
    EXPECT_EQ(sound.channels, 1u);
}

// The second fmt and data replace the first pair; samples are not appended. The last data is read
// by the last format: its three bytes would not even fill one 4-byte frame of the 16-bit stereo
// format given first.
TEST(MusicWav, LastOfARepeatedChunkCounts) {
    const Sound sound = parseMusicWav(
        WavWriter().pcm(2, 8000, 16).data16({1, 2}).pcm(1, 44100, 8).data8({128, 130, 132}).build());
    EXPECT_EQ(sound.channels, 1u);
    EXPECT_EQ(sound.sampleRate, 44100u);
    EXPECT_EQ(sound.samples, (std::vector<float>{0, 512, 1024}));
}

// A chunk header is 8 bytes, an id and a size, so 7 leftover bytes end the walk without an error.
TEST(MusicWav, TrailingBytesShorterThanAChunkHeaderAreIgnored) {
    const Sound sound = parseMusicWav(WavWriter().pcm(1, 8000, 16).data16({7}).raw(Bytes(7, 0xEE)).build());
    EXPECT_EQ(sound.samples, (std::vector<float>{7}));
}

TEST(MusicWav, BrokenFilesNameTheirFault) {
    const Bytes good = WavWriter().pcm(1, 8000, 16).data16({1, 2}).build();
    // Offset 8 holds the WAVE form type, after the RIFF id and the size, so each of these two
    // copies breaks just one id.
    Bytes notWave = good;
    notWave[8] = 'X';
    Bytes noRiff = good;
    noRiff[0] = 'r';
    // Nineteen bytes are the 12-byte RIFF header and 7 more, too few for a chunk header, so the
    // file fails for want of a format, not as truncated. The float case is also 32-bit, and its
    // message shows that the format tag is judged before the sample size. The size 0xFFFFFFFF has
    // to be compared with the bytes left, since adding it to a 32-bit offset would wrap round.
    const struct {
        const char* name;
        Bytes file;
        const char* error;
    } cases[] = {
        {"eleven_bytes", Bytes(good.begin(), good.begin() + 11), "Music must be PCM WAV"},
        {"not_riff", noRiff, "Music must be PCM WAV"},
        {"not_wave", notWave, "Music must be PCM WAV"},
        {"only_the_riff_header", WavWriter().build(), "Unsupported music WAV layout"},
        {"nineteen_bytes", Bytes(good.begin(), good.begin() + 19), "Unsupported music WAV layout"},
        {"24_bit", WavWriter().pcm(1, 8000, 24).chunk("data", Bytes(6, 0)).build(), "Unsupported music WAV layout"},
        {"float_tag_3", WavWriter().fmt(3, 1, 8000, 32).chunk("data", Bytes(8, 0)).build(),
         "Only PCM music WAV is supported"},
        {"fmt_of_14_bytes", WavWriter().chunk("fmt ", Bytes(14, 1)).data16({1}).build(),
         "Only PCM music WAV is supported"},
        {"three_channels", WavWriter().pcm(3, 8000, 16).data16({1, 2, 3}).build(), "Unsupported music WAV layout"},
        {"rate_0", WavWriter().pcm(1, 0, 16).data16({1}).build(), "Unsupported music WAV layout"},
        {"no_fmt", WavWriter().data16({1, 2}).build(), "Unsupported music WAV layout"},
        {"no_data", WavWriter().pcm(1, 8000, 16).build(), "Unsupported music WAV layout"},
        {"empty_data", WavWriter().pcm(1, 8000, 16).chunk("data", {}).build(), "Unsupported music WAV layout"},
        {"half_a_stereo_frame", WavWriter().pcm(2, 8000, 16).data16({1}).build(), "Unsupported music WAV layout"},
        {"odd_16_bit_data", WavWriter().pcm(1, 8000, 16).chunk("data", Bytes(3, 0)).build(),
         "Unsupported music WAV layout"},
        {"chunk_past_the_end", WavWriter().pcm(1, 8000, 16).chunkClaiming("data", 100, Bytes(4, 0)).build(),
         "Truncated music chunk"},
        {"huge_chunk_size", WavWriter().pcm(1, 8000, 16).chunkClaiming("LIST", 0xFFFFFFFFu, {}).build(),
         "Truncated music chunk"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf([&] { parseMusicWav(c.file); }), c.error) << c.name;
}

}  // namespace
}  // namespace morvath
