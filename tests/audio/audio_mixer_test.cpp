/*
 * Checks what the mixer makes of its voices, sample by sample. A test fills sound slots and plays
 * them through the audio object, or pushes voices straight into the mixer's list, then renders a
 * block of interleaved left and right samples. Voice positions carry over between renders, so
 * several tests render twice and look at the state in between. Expected values pass through the
 * same limiter curve as the output, which lets them be written as plain sums.
 */
#include "audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fixtures/sound_builder.h"

namespace morvath {
namespace {

using fixtures::constantSound;
using fixtures::MixerRig;

// What the limiter makes of a mix value.
std::int16_t limitedSample(float sum) {
    // The curve is almost straight for quiet sums and flattens towards 30000 for loud ones. A
    // full-scale sample at the play level 0.24 sums to 7864 and comes out as 7064, the number used
    // in the balance test.
    return static_cast<std::int16_t>(std::trunc(std::tanh(sum / 32768.0f) * 30000.0f));
}

// Samples must come in whole pairs, left at the even index and right after it. An empty vector
// counts as equal.
bool allEqual(const std::vector<std::int16_t>& samples, std::int16_t left, std::int16_t right) {
    for (std::size_t i = 0; i < samples.size(); i += 2)
        if (samples[i] != left || samples[i + 1] != right) return false;
    return true;
}

// The counter falls by the frames rendered even with no voices: 1000 - 300 = 700. The last render
// asks for 800 with 700 left, so it must clamp at zero.
TEST(AudioMixerRender, AnEmptyListRendersSilenceAndTheTrackerQuietCounterStillCountsDown) {
    MixerRig rig;
    rig.mixer().trackerQuietFrames = 1000;
    const auto out = rig.render(300);
    EXPECT_TRUE(allEqual(out, 0, 0));
    EXPECT_EQ(rig.mixer().trackerQuietFrames, 700u);

    rig.audio.setGameplayPaused(true);
    rig.render(300);
    EXPECT_EQ(rig.mixer().trackerQuietFrames, 700u) << "the quiet gap does not run down while paused";
    rig.audio.setGameplayPaused(false);
    rig.render(800);
    EXPECT_EQ(rig.mixer().trackerQuietFrames, 0u) << "stops at zero";
}

// Panning only lowers the side turned away from and never raises the other. At pan 0.5 the left is
// scaled by 1 - 0.5 while the right keeps its full 7064.
TEST(AudioMixerRender, BalanceLawForUnpositionedVoices) {
    struct Case {
        const char* name;
        float pan;
        std::int16_t left, right;
    } cases[] = {
        {"centred: full level on both sides, no dip", 0.0f, 7064, 7064},
        {"pan +1 silences the left", 1.0f, 0, 7064},
        {"pan -1 silences the right", -1.0f, 7064, 0},
        {"pan beyond 1 is clamped", 5.0f, 0, 7064},
        {"half right: the left at half", 0.5f, limitedSample(32767 * 0.24f * 0.5f), 7064},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        rig.fill(5, constantSound(32767, 4410));
        rig.audio.playSound(5, 1.0f, c.pan);
        EXPECT_TRUE(allEqual(rig.render(64), c.left, c.right));
    }
}

// The distances fit a gain of 1400 / (1400 + distance): 1/2 at 1400 units and 1/4 at 4200. Each
// row must equal an unpositioned voice at that volume exactly, so the two paths share their
// scaling and limiter.
TEST(AudioMixerRender, PositionedVoicesFadeWithDistanceAndTurnWithTheListener) {
    // The reference: an unpositioned voice at a known volume.
    const auto unpositioned = [](float volume) {
        MixerRig rig;
        rig.fill(5, constantSound(32767, 4410));
        rig.audio.playSound(5, volume, 0.0f);
        return rig.render(16);
    };
    struct Case {
        const char* name;
        float x, y, angle;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"at the listener: centred, full volume", 0.0f, 0.0f, 0.0f, unpositioned(1.0f)},
        {"1400 units ahead: half the volume", 0.0f, 1400.0f, 0.0f, unpositioned(0.5f)},
        {"4200 units ahead: a quarter", 0.0f, 4200.0f, 0.0f, unpositioned(0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        rig.fill(5, constantSound(32767, 4410));
        rig.audio.setListener(0.0f, 0.0f, c.angle);
        rig.audio.playSoundAt(5, c.x, c.y);
        EXPECT_EQ(rig.render(16), c.expected);
    }

    // A source at the listener's side is heard on one side only; turning to face it centres it.
    MixerRig rig;
    rig.fill(5, constantSound(32767, 44100));
    // At angle 0 straight ahead is +y, and a source at negative x is heard on the right. A quarter
    // turn brings it in front.
    rig.audio.playSoundAt(5, -1400.0f, 0.0f);
    auto out = rig.render(4);
    EXPECT_GT(out[1], 0);
    EXPECT_EQ(out[0], 0);
    rig.audio.setListener(0.0f, 0.0f, static_cast<float>(std::numbers::pi / 2));
    out = rig.render(4);
    EXPECT_EQ(out[0], out[1]);
}

TEST(AudioMixerRender, HeadphoneModelDelaysAndDullsTheFarEar) {
    // A mono source exactly at the side (lateral 1, front 0): the left ear is the far one.
    MixerRig rig;
    rig.fill(5, fixtures::rampSound(4410));
    rig.audio.setHeadphoneMode(true);
    rig.audio.playSoundAt(5, -1400.0f, 0.0f);
    const auto out = rig.render(64);
    const float gain = 0.24f / 2.0f;  // 1400 units away
    for (std::uint32_t frame = 0; frame < 64; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(out[2 * frame], 0) << "far ear: gain 0";
        // Near ear: the current sample, unfiltered, at gain sqrt(2) / sqrt(2).
        const float current = static_cast<float>(frame % 256) * 100.0f;
        // One step of tolerance allows for rounding where the model's gains multiply out to about
        // 1 instead of exactly 1.
        EXPECT_NEAR(out[2 * frame + 1], limitedSample(current * gain), 1);
    }

    // Halfway to the side, the far ear hears the source late and dulled, the near ear at once.
    MixerRig half;
    half.fill(5, fixtures::rampSound(4410));
    half.audio.setHeadphoneMode(true);
    half.audio.playSoundAt(5, -700.0f, 700.0f);
    const auto halfOut = half.render(32);
    // lateral sqrt(1/2): the far ear's tap lies trunc(0.707 * 26) = 18 samples back.
    for (int frame = 0; frame <= 18; ++frame) EXPECT_EQ(halfOut[2 * frame], 0) << frame;
    // The ramp begins with a zero sample, so frame 18, where the delayed tap first reaches the
    // sound, is still silent. Frame 19 brings the first sample above zero.
    EXPECT_GT(halfOut[2 * 19], 0);
    EXPECT_GT(halfOut[2 * 1 + 1], 0) << "the near ear hears the second sample at once";
}

// The ear delay applies to mono sources only, so switching headphones on must not change a stereo
// one by a single sample.
TEST(AudioMixerRender, StereoPositionedVoicesIgnoreTheHeadphoneModel) {
    const auto mix = [](bool headphones) {
        MixerRig rig;
        rig.fill(5, fixtures::sineSound(440.0f, 20000.0f, 4410, 2));
        rig.audio.setHeadphoneMode(headphones);
        rig.audio.playSoundAt(5, -700.0f, 700.0f);
        return rig.render(256);
    };
    const auto balance = mix(false);
    EXPECT_EQ(mix(true), balance);
    // Two silent mixes would also be equal, so this makes sure that something was heard.
    EXPECT_TRUE(std::any_of(balance.begin(), balance.end(), [](std::int16_t s) { return s != 0; }));
}

// After 25 frames the 10-frame loop stands at 25 - 20 = 5, while the one-shot stops adding after
// frame 9. It leaves the list only when the block is done.
TEST(AudioMixerRender, LoopsWrapAndOneShotsEndWithTheirBlock) {
    MixerRig rig;
    auto& voices = rig.voices();
    voices.push_back(MixerVoice{.sound = constantSound(10000, 10), .volume = 1.0f, .looping = true});
    voices.push_back(MixerVoice{.sound = constantSound(10000, 10), .volume = 1.0f});
    const auto out = rig.render(25);
    ASSERT_EQ(voices.size(), 1u) << "the one-shot is gone after the block";
    EXPECT_TRUE(voices[0].looping);
    EXPECT_DOUBLE_EQ(voices[0].position, 5.0) << "25 frames into a 10-frame loop";
    const std::int16_t both = limitedSample(20000), one = limitedSample(10000);
    for (std::uint32_t frame = 0; frame < 25; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(out[2 * frame], frame < 10 ? both : one) << "the one-shot is silent for the rest of the block";
    }

    // A loop resumed past its end (a rate above the output's) wraps by the remainder.
    voices[0].position = 23.5;
    rig.render(1);
    // The position 23.5 plus one frame is 24.5, and two whole laps of 10 frames come off.
    // Subtracting a single lap would leave it outside the sound.
    EXPECT_DOUBLE_EQ(voices[0].position, 4.5);
}

// Half a source frame passes per output frame. The last output lies at 3.5, past the final source
// frame, and holds 30000 instead of fading towards zero.
TEST(AudioMixerRender, InterpolatesBetweenFramesAtOtherRates) {
    // A 22050 Hz ramp plays each source frame over two output frames, the odd ones halfway.
    MixerRig rig;
    auto sound = std::make_shared<Sound>(Sound{{0.0f, 10000.0f, 20000.0f, 30000.0f}, 22050, 1});
    rig.voices().push_back(MixerVoice{.sound = sound, .volume = 1.0f});
    const auto out = rig.render(8);
    const float expected[] = {0, 5000, 10000, 15000, 20000, 25000, 30000, 30000};
    for (int frame = 0; frame < 8; ++frame) EXPECT_EQ(out[2 * frame], limitedSample(expected[frame])) << frame;
}

// Sixteen full-scale voices sum to about 16 times full scale, where tanh is 1 to float precision.
// Truncation may still land one lower, so both values pass.
TEST(AudioMixerRender, TheLimiterNeverPassesThirtyThousand) {
    MixerRig rig;
    for (int i = 0; i < 16; ++i)
        rig.voices().push_back(MixerVoice{.sound = constantSound(32767, 100, 1), .volume = 1.0f});
    const auto out = rig.render(16);
    EXPECT_TRUE(allEqual(out, 30000, 30000) || allEqual(out, 29999, 29999));
}

// A held voice keeps its place and stays in the list, so it resumes where it stopped. The two
// pause flags are independent: the movie flag stops only the movie voice, and the gameplay flag
// leaves that voice running.
TEST(AudioMixerRender, PauseHoldsEffectsAndMusicButNotMenuOrMovieSound) {
    struct Case {
        const char* name;
        MixerVoice voice;
        bool gameplayPaused, moviePaused, advances;
    } cases[] = {
        {"effect, gameplay paused", {.sound = {}, .volume = 1.0f}, true, false, false},
        {"music, gameplay paused", {.sound = {}, .volume = 1.0f, .looping = true}, true, false, false},
        {"menu sound, gameplay paused", {.sound = {}, .volume = 1.0f, .playsWhilePaused = true}, true, false, true},
        {"movie, gameplay paused", {.sound = {}, .volume = 1.0f, .movie = true}, true, false, true},
        {"movie, movie paused", {.sound = {}, .volume = 1.0f, .movie = true}, false, true, false},
        {"effect, movie paused", {.sound = {}, .volume = 1.0f}, false, true, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        // The table leaves the sounds empty and each gets one here. Its 1000 frames outlast the
        // 100 rendered, so no one-shot can end by itself.
        c.voice.sound = constantSound(10000, 1000);
        rig.voices().push_back(c.voice);
        rig.mixer().gameplayPaused = c.gameplayPaused;
        rig.mixer().moviePaused = c.moviePaused;
        const auto out = rig.render(100);
        ASSERT_EQ(rig.voices().size(), 1u);
        EXPECT_EQ(rig.voices()[0].position, c.advances ? 100.0 : 0.0);
        EXPECT_EQ(out[0] != 0, c.advances);
    }
}

// The first volume is for effects and the second for music. Nothing but the loop flag and the lack
// of an emitter marks a voice as music, so giving it an emitter id moves it from 50 to 100
// percent.
TEST(AudioMixerRender, GainsSplitMusicFromEffects) {
    MixerRig rig;
    rig.audio.setVolumes(100, 50);
    rig.voices().push_back(MixerVoice{.sound = constantSound(10000, 100), .volume = 1.0f, .looping = true});
    EXPECT_EQ(rig.render(1)[0], limitedSample(5000)) << "a looping voice of no emitter is the music";
    rig.voices()[0].emitterId = 7;
    EXPECT_EQ(rig.render(1)[0], limitedSample(10000)) << "an ambient loop is an effect";
}

// One sample in a two-channel sound makes zero whole frames. The one-shot is dropped at once,
// while the loop stays in the list in silence, with no length to wrap by.
TEST(AudioMixerRender, SoundsWithoutACompleteFrameAreNeverHeard) {
    MixerRig rig;
    auto half = std::make_shared<Sound>(Sound{{20000.0f}, 44100, 2});
    rig.voices().push_back(MixerVoice{.sound = half, .volume = 1.0f});
    rig.voices().push_back(MixerVoice{.sound = half, .volume = 1.0f, .looping = true});
    EXPECT_TRUE(allEqual(rig.render(8), 0, 0));
    ASSERT_EQ(rig.voices().size(), 1u);
    EXPECT_TRUE(rig.voices()[0].looping);
}

// A NaN passes through tanh unchanged, and converting it to an integer is undefined in C++, so it
// has to be caught before the conversion.
TEST(AudioMixerRender, ANaNInTheMixGivesSilenceNotGarbage) {
    MixerRig rig;
    rig.voices().push_back(MixerVoice{.sound = constantSound(10000, 100), .volume = std::nanf("")});
    EXPECT_TRUE(allEqual(rig.render(4), 0, 0));
}

}  // namespace
}  // namespace morvath
