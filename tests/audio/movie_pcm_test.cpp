// Movie sound tracks: whole stereo frames only.
#include <gtest/gtest.h>

#include "audio/movie_pcm.h"
#include "fixtures/error_of.h"
#include "fixtures/movie_writer.h"

namespace morvath {
namespace {

// A frame is two 16-bit samples, 4 bytes, so 0, 6 and 2 bytes are all refused.
TEST(MoviePcm, WholeStereoFramesOnly) {
    using testing::errorOf;
    EXPECT_EQ(errorOf([] { parseMoviePcm({}); }), "Invalid movie PCM");
    EXPECT_EQ(errorOf([] { parseMoviePcm(fixtures::Bytes(6, 0)); }), "Invalid movie PCM");
    EXPECT_EQ(errorOf([] { parseMoviePcm(fixtures::Bytes(2, 0)); }), "Invalid movie PCM");

    const Sound one = parseMoviePcm(fixtures::Bytes{0x01, 0x80, 0xFF, 0x7F});
    EXPECT_EQ(one.channels, 2u);
    EXPECT_EQ(one.sampleRate, 44100u);
    EXPECT_EQ(one.frameCount(), 1u);
    // Bytes are read low byte first: 01 80 is 0x8001, or -32767. Samples become floats but keep
    // their 16-bit scale and are not normalised to 1.
    EXPECT_EQ(one.samples, (std::vector<float>{-32767, 32767}));

    const Sound track = parseMoviePcm(fixtures::moviePcmBytes(3));
    EXPECT_EQ(track.samples, (std::vector<float>{0, 0, 1, -1, 2, -2}));
}

}  // namespace
}  // namespace morvath
