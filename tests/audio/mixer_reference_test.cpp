// The mixer against a plain frame-by-frame walk of the mixing rules: every output frame visits the
// voices in list order, exactly as the rules are written. render() mixes in chunks, voice by voice,
// for speed; both must give the same samples bit for bit and leave every voice (position, delay
// line, filters, tracker tag) and the tracker's quiet counter in the same state, across chunk
// boundaries and calls of any size.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "audio/audio_mixer.h"
#include "fixtures/sound_builder.h"

namespace morvath {
namespace {

using fixtures::constantSound;
using fixtures::MixerRig;
using fixtures::rampSound;
using fixtures::sineSound;

// Everything the walk reads, copied from the mixer before it renders.
struct Walk {
    // These are full copies, so the walk advances its own positions, delay lines and filters. Only
    // the sounds are shared with the mixer, and the walk just reads them.
    std::vector<MixerVoice> voices;
    bool gameplayPaused = false;
    bool moviePaused = false;
    bool headphoneMode = false;
    float sfxGain = 1.0f;
    float musicGain = 1.0f;
    float listenerX = 0.0f;
    float listenerY = 0.0f;
    float listenerAngle = 0.0f;
    // Counts down once per output frame while gameplay runs, and is set again when a voice tagged
    // 22 reaches its end.
    std::uint32_t trackerQuietFrames = 0;
    std::uint32_t endpointBufferFrames = 0;

    static Walk of(const AudioMixer& m) {
        // The values are matched to the fields by position. A field added or moved above must be
        // moved here as well; two swapped bools or floats would still compile.
        return {m.voices,   m.gameplayPaused, m.moviePaused, m.headphoneMode, m.sfxGain, m.musicGain, m.listenerX,
                m.listenerY, m.listenerAngle, m.trackerQuietFrames, m.endpointBufferFrames};
    }

    // Returns interleaved left and right samples. Voices and the quiet counter keep their state
    // for the next call, so a series of calls continues one stream.
    std::vector<std::int16_t> render(std::uint32_t frameCount) {
        std::vector<std::int16_t> out(2 * frameCount);
        for (std::uint32_t f = 0; f < frameCount; ++f) {
            // The countdown comes before the voices, so a gap restarted in this frame loses its
            // first count only in the next one. The test for 0 keeps the unsigned counter from
            // wrapping.
            if (!gameplayPaused && trackerQuietFrames > 0) --trackerQuietFrames;
            float sumLeft = 0.0f;
            float sumRight = 0.0f;
            for (MixerVoice& v : voices) {
                // A held voice is skipped before anything in it changes, so it resumes at the same
                // sample with the same filter state. Movie voices obey only their own pause, not
                // the gameplay pause.
                if (v.movie && moviePaused) continue;
                if (gameplayPaused && !v.movie && !v.playsWhilePaused) continue;
                const std::size_t frames = v.sound ? v.sound->samples.size() / v.sound->channels : 0;
                // This also protects the code below, where 0 frames would make frames - 1 wrap
                // around.
                if (frames == 0) continue;
                if (v.position >= static_cast<double>(frames)) {
                    // A one-shot that has ended stays in the list, silent, until the erase after
                    // the last frame.
                    if (!v.looping) continue;
                    // The fraction past the end is kept, so a loop does not drift. A 10-frame loop
                    // at 8000 Hz reaches about 10.159 after 56 steps and goes on at 0.159.
                    v.position = std::fmod(v.position, static_cast<double>(frames));
                }
                const std::size_t channels = v.sound->channels;
                const auto i0 = static_cast<std::size_t>(v.position);
                // The last frame blends with itself, also in a loop: at position 9.5 of 10 frames
                // both indices are 9, not 9 and 0.
                const std::size_t i1 = std::min(i0 + 1, frames - 1);
                const auto t = static_cast<float>(v.position - static_cast<double>(i0));
                const auto channel = [&](std::size_t c) {
                    // Linear interpolation: position 2.25 gives 0.75 of frame 2 plus 0.25 of frame
                    // 3.
                    return v.sound->samples[i0 * channels + c] * (1.0f - t) + v.sound->samples[i1 * channels + c] * t;
                };
                float lateral = v.pan;
                float front = 1.0f;
                float gain = v.volume;
                if (v.positioned) {
                    const float dx = v.x - listenerX;
                    const float dz = v.y - listenerY;
                    const float d = std::hypot(dx, dz);
                    // The floor of 1 avoids dividing by zero when the source stands on the
                    // listener; lateral and front are then both 0.
                    const float m = std::max(d, 1.0f);
                    const float c = std::cos(listenerAngle);
                    const float s = std::sin(listenerAngle);
                    // Positive values lean right, negative left. At angle 0 a source with dx 700
                    // and dz 0 gives -1, which is fully left. The clamp catches rounding just
                    // beyond 1.
                    lateral = std::clamp(-(c * dx + s * dz) / m, -1.0f, 1.0f);
                    front = (c * dz - s * dx) / m;
                    // The gain halves at distance 1400 and is a third at 2800. On the listener it
                    // is the plain volume.
                    gain = v.volume / (d / 1400.0f + 1.0f);
                }
                const float mono = channel(0);
                // The line is fed for every voice that plays, in headphone mode or not, so its
                // contents and index must match in all scenarios. It holds the sample before gain,
                // and for stereo only the first channel.
                v.delayLine[v.delayIndex] = mono;
                const float behind = std::max(-front, 0.0f);
                float left;
                float right;
                // A stereo voice takes the plain pan below even when it is positioned and
                // headphone mode is on.
                if (headphoneMode && v.positioned && channels == 1) {
                    const auto ear = [&](float h, float& filter) {
                        // The far ear hears up to 26 frames late, within a ring of 32. The
                        // unsigned subtraction may wrap, which does no harm because 32 divides
                        // 2^32: index 3 minus 26 still gives tap 9.
                        const std::uint32_t tap =
                            (v.delayIndex - static_cast<std::uint32_t>(std::trunc(h * 26.0f))) % 32u;
                        // A smaller k makes the filter slower and the sound duller. Straight ahead
                        // k is 1 and the filter follows the input at once; fully to the side it is
                        // 0.35 for the far ear. A source behind lowers k for both ears.
                        const float k = 1.0f - 0.65f * h - 0.15f * behind;
                        filter = filter + (v.delayLine[tap] - filter) * k;
                    };
                    ear(std::max(lateral, 0.0f), v.filterLeft);
                    // The two ear levels keep constant power: their squares, (1 - lateral) / 2 and
                    // (1 + lateral) / 2, always add up to 1.
                    left = v.filterLeft * std::sqrt(std::max(1.0f - lateral, 0.0f)) * 0.70710677f;
                    ear(std::max(-lateral, 0.0f), v.filterRight);
                    right = v.filterRight * std::sqrt(std::max(1.0f + lateral, 0.0f)) * 0.70710677f;
                } else {
                    // Without headphones the centre stays at full level on both sides, and panning
                    // only lowers the side turned away.
                    left = mono * (lateral > 0.0f ? 1.0f - lateral : 1.0f);
                    right = channel(channels == 1 ? 0 : 1) * (lateral < 0.0f ? 1.0f + lateral : 1.0f);
                }
                // A loop with an emitter or the exclusive flag counts as an effect. Apart from
                // movies, this is the same rule that musicVoices() in the music test uses to find
                // the music voice.
                const bool music = v.movie || (v.looping && !v.exclusive && v.emitterId == 0);
                const float category = music ? musicGain : sfxGain;
                // Float addition depends on order, so the samples match bit for bit only if each
                // frame adds the voices in list order and multiplies in this order.
                sumLeft += left * gain * category;
                sumRight += right * gain * category;
                v.delayIndex = (v.delayIndex + 1) % 32u;
                // The step is a double in source frames: a 22050 Hz sound moves half a frame per
                // output frame.
                v.position += v.sound->sampleRate / 44100.0;
                // The end is noticed in the very frame that crosses it, not at the erase. Clearing
                // the tag afterwards makes it fire once, even for a loop.
                if (v.trackerTag != 0 && v.position >= static_cast<double>(frames)) {
                    // Only tag 22 restarts the gap: two seconds at 44100 Hz plus the device
                    // buffer. A buffer of 882 gives 89082, and a buffer of 0 gives 88201.
                    if (v.trackerTag == 22)
                        trackerQuietFrames = 88200 + endpointBufferFrames + (endpointBufferFrames == 0 ? 1 : 0);
                    v.trackerTag = 0;
                }
            }
            // tanh keeps any sum within 30000 either way, so the conversion cannot overflow. A sum
            // of 32768 gives 22847, truncated toward zero.
            out[2 * f] = static_cast<std::int16_t>(std::trunc(std::tanh(sumLeft / 32768.0f) * 30000.0f));
            out[2 * f + 1] = static_cast<std::int16_t>(std::trunc(std::tanh(sumRight / 32768.0f) * 30000.0f));
        }
        // Voices leave only after the whole call. A one-shot with no sound or no frames also goes,
        // since position 0 is already at its end; a looping one stays.
        std::erase_if(voices, [](const MixerVoice& v) {
            const std::size_t frames = v.sound ? v.sound->samples.size() / v.sound->channels : 0;
            return !v.looping && v.position >= static_cast<double>(frames);
        });
        return out;
    }
};

void expectSameVoices(const std::vector<MixerVoice>& mixed, const std::vector<MixerVoice>& walked) {
    // ASSERT leaves only this helper, but that is enough to keep the loop from indexing past the
    // shorter list.
    ASSERT_EQ(mixed.size(), walked.size());
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mixed[i].sound, walked[i].sound);
        // Exact comparison is intended for all these floating-point values: a tolerance would hide
        // a change in the order of the arithmetic.
        EXPECT_EQ(mixed[i].position, walked[i].position);
        EXPECT_EQ(mixed[i].delayIndex, walked[i].delayIndex);
        EXPECT_EQ(mixed[i].delayLine, walked[i].delayLine);
        EXPECT_EQ(mixed[i].filterLeft, walked[i].filterLeft);
        EXPECT_EQ(mixed[i].filterRight, walked[i].filterRight);
        EXPECT_EQ(mixed[i].trackerTag, walked[i].trackerTag);
    }
}

struct Scenario {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    std::function<void(AudioMixer&)> setUp;
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

const Scenario kScenarios[] = {
    {"effects_music_and_stereo_at_other_rates",
     [](AudioMixer& m) {
         m.sfxGain = 0.6f;
         m.musicGain = 0.4f;
         m.voices.push_back({.sound = sineSound(220.0f, 18000.0f, 3000, 2, 22050), .volume = 0.22f, .looping = true});
         m.voices.push_back({.sound = rampSound(900, 70.0f, 11025), .volume = 0.24f, .pan = -0.4f});
         m.voices.push_back({.sound = sineSound(660.0f, 16000.0f, 1300, 2, 48000), .volume = 0.2f, .pan = 0.7f});
         // A loop this short wraps about every 54 output frames, so many times within one chunk.
         m.voices.push_back({.sound = rampSound(37, 300.0f, 30000), .volume = 0.5f, .looping = true, .exclusive = true});
         // A sound without frames must add nothing and be gone after the first call.
         m.voices.push_back({.sound = constantSound(5000.0f, 0), .volume = 1.0f});
         m.voices.push_back({.sound = rampSound(10, 500.0f, 8000), .volume = 0.7f, .looping = true, .emitterId = 9,
                             .positioned = true, .x = 50.0f, .y = 20.0f});
     }},
    {"positioned_voices_in_headphone_mode_with_the_listener_turned",
     [](AudioMixer& m) {
         m.headphoneMode = true;
         m.listenerX = 100.0f;
         m.listenerY = -40.0f;
         m.listenerAngle = 2.3f;
         // The third place is exactly the listener's own position, which exercises the distance
         // floor.
         const float places[][2] = {{-700.0f, 700.0f}, {900.0f, -300.0f}, {100.0f, -40.0f}, {40.0f, 2000.0f}};
         for (const auto& p : places)
             m.voices.push_back({.sound = sineSound(330.0f, 25000.0f, 1700, 1, 32000), .volume = 0.24f,
                                 .positioned = true, .x = p[0], .y = p[1]});
         m.voices.push_back({.sound = sineSound(440.0f, 20000.0f, 1700, 2), .volume = 0.24f, .positioned = true,
                             .x = -300.0f, .y = 10.0f});
         m.voices.push_back({.sound = rampSound(60, 400.0f, 22050), .volume = 0.3f, .looping = true, .emitterId = 4,
                             .positioned = true, .x = 500.0f, .y = 500.0f});
     }},
    {"a_ping_ending_inside_a_block_restarts_the_quiet_gap",
     [](AudioMixer& m) {
         // The old gap of 3 frames runs out long before the ping ends, so the value seen
         // afterwards comes from the restart alone. The ping lasts about 882 output frames and
         // ends inside the 1300-frame call.
         m.trackerQuietFrames = 3;
         m.endpointBufferFrames = 882;
         m.voices.push_back({.sound = rampSound(600, 50.0f, 30000), .volume = 0.24f, .trackerTag = 22});
         // Tag 21 is cleared at the end of its sound but must not restart the gap.
         m.voices.push_back({.sound = rampSound(300, 50.0f, 44100), .volume = 0.24f, .trackerTag = 21});
     }},
    {"a_ping_without_a_device_buffer",
     [](AudioMixer& m) {
         m.voices.push_back({.sound = rampSound(1100, 25.0f, 44100), .volume = 0.24f, .trackerTag = 22});
     }},
    {"paused_gameplay_holds_all_but_menu_and_movie",
     [](AudioMixer& m) {
         m.gameplayPaused = true;
         // The counter must still be 50 after every call, since paused gameplay stops the
         // countdown.
         m.trackerQuietFrames = 50;
         m.voices.push_back({.sound = rampSound(800), .volume = 0.24f});
         m.voices.push_back({.sound = rampSound(700, 90.0f, 22050), .volume = 0.24f, .playsWhilePaused = true});
         m.voices.push_back({.sound = sineSound(300.0f, 20000.0f, 2500, 2), .volume = 0.85f, .movie = true});
         m.voices.push_back({.sound = rampSound(400), .volume = 0.22f, .looping = true});
     }},
    {"a_paused_movie_stands_still",
     [](AudioMixer& m) {
         m.moviePaused = true;
         m.voices.push_back({.sound = sineSound(300.0f, 20000.0f, 2500, 2), .volume = 0.85f, .movie = true});
         m.voices.push_back({.sound = rampSound(700), .volume = 0.24f, .pan = 0.2f});
     }},
    {"loud_sums_reach_the_limiter",
     [](AudioMixer& m) {
         // The sum starts far above 32768 and falls in steps, as the sounds differ in length by 50
         // frames.
         for (int i = 0; i < 12; ++i)
             m.voices.push_back({.sound = constantSound(32767.0f - 1000.0f * i, 900 + 50 * i), .volume = 1.0f,
                                 .pan = -1.0f + 0.2f * i});
     }},
};

class MixerAgainstTheFrameWalk : public ::testing::TestWithParam<Scenario> {};

TEST_P(MixerAgainstTheFrameWalk, GivesTheSameSamplesAndVoicesBitForBit) {
    MixerRig rig;
    AudioMixer& mixer = rig.mixer();
    GetParam().setUp(mixer);
    // The copy must be taken after the scenario is set up and before the first render; from then
    // on both sides carry their own state from call to call.
    Walk walk = Walk::of(mixer);
    // Calls of many sizes: inside one chunk, across chunk boundaries, a single frame, none.
    for (std::uint32_t frames : {700u, 1u, 0u, 1300u, 512u, 513u, 2000u}) {
        SCOPED_TRACE(frames);
        EXPECT_EQ(rig.render(frames), walk.render(frames));
        EXPECT_EQ(mixer.trackerQuietFrames, walk.trackerQuietFrames);
        expectSameVoices(mixer.voices, walk.voices);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, MixerAgainstTheFrameWalk, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvath
