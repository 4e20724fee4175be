// The four mixer checks on synthetic sounds: they pass on the engine's own mixer, write their
// recording and report exactly, leave the mixer as they promise, and name the sound a damaged
// slot table lacks.

#include "checks/audio/mixer_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "audio_check_rig.h"
#include "fixtures/error_of.h"
#include "fixtures/movie_writer.h"

namespace morvath::checks {
namespace {

using testing::errorOf;

// Longer than the 400 blocks the movie check plays before it pauses the movie.
constexpr std::size_t kMovieFrames = 110'000;

// A frame is 4 bytes, two 16-bit channels. The 400 blocks of 256 frames take 102,400 frames, so
// kMovieFrames leaves 7,600 to play after the pause.
std::filesystem::path writeMoviePcm(const AudioCheckRig& rig, std::size_t frames) {
    return rig.root.write("GameData/PS1/Movies/INTRO.pcm", fixtures::moviePcmBytes(frames));
}

// The file comes back as a string of char; the conversion to uint8_t turns bytes above 0x7F into
// 128 to 255 even where char is signed.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    const std::string text = fixtures::readTextFile(path);
    return {text.begin(), text.end()};
}

// The four checks share one rig, so each starts from the state its predecessor left. Before the
// calls the test sets fields to values the check has to change or put back, so that a check which
// leaves them alone fails here.
TEST(AudioChecks, AllFourPassOnTheEnginesMixerAndLeaveItAsTheyPromise) {
    AudioCheckRig rig;
    AudioMixer& m = rig.mixer();
    m.headphoneMode = true;
    m.gameplayPaused = true;
    m.listenerAngle = 1.0f;

    EXPECT_EQ(spatialAudioSelfTest(rig.audio), 8u);
    EXPECT_TRUE(m.voices.empty());
    EXPECT_FALSE(m.headphoneMode) << "headphone mode is left off whatever it was";
    EXPECT_FALSE(m.gameplayPaused);
    EXPECT_EQ(m.listenerAngle, 0.0f);

    // 11025 frames at 32000 Hz play for 15,195 output frames; a sine leaves a few of them at 0.
    m.sfxGain = 0.5f;  // a leftover volume: the check sets the gain it needs
    const std::int32_t mixed = mixerSelfTest(rig.audio, 13);
    // The result counts non-zero samples over both channels. A centred mono sound gives left and
    // right the same value, so they are zero or non-zero together and the count is even.
    EXPECT_EQ(mixed % 2, 0);
    EXPECT_GT(mixed, 2 * 15000);
    EXPECT_LE(mixed, 2 * 15195);
    EXPECT_TRUE(m.voices.empty());
    EXPECT_EQ(m.trackerQuietFrames, 0u);
    EXPECT_EQ(m.sfxGain, 1.0f);

    // Unlike the mixer check, which leaves the SFX gain at 1, the ambient check has to put back
    // what it found. None of these values is the one its own run needs to leave behind, and the
    // gains differ from each other so that a swap would show.
    m.gameplayPaused = true;
    m.musicEnabled = false;
    m.sfxGain = 0.7f;
    m.musicGain = 0.3f;
    const std::int32_t ambient = ambientMixerSelfTest(rig.audio);
    // 16 blocks of 256 frames in two channels make the 8192 samples.
    EXPECT_GT(ambient, 8000) << "the loop fills nearly all 8192 samples of 16 blocks";
    EXPECT_LE(ambient, 8192);
    EXPECT_TRUE(m.voices.empty());
    EXPECT_TRUE(m.gameplayPaused) << "flags and gains are restored";
    EXPECT_FALSE(m.musicEnabled);
    EXPECT_EQ(m.sfxGain, 0.7f);
    EXPECT_EQ(m.musicGain, 0.3f);

    // Gameplay is still paused and the gains are still 0.7 and 0.3 from the step above. The movie
    // check does not restore them: it ends unpaused with both gains at 1. Its count can reach 2 *
    // 102,400 = 204,800.
    const std::int32_t movie = movieAudioSelfTest(rig.audio, writeMoviePcm(rig, kMovieFrames));
    EXPECT_GT(movie, 2 * 100'000) << "both channels of nearly every frame of the first 400 blocks";
    EXPECT_TRUE(m.voices.empty());
    EXPECT_FALSE(m.gameplayPaused);
    EXPECT_FALSE(m.moviePaused);
    EXPECT_EQ(m.sfxGain, 1.0f);
    EXPECT_EQ(m.musicGain, 1.0f);
}

TEST(AudioChecks, TheMixerCheckWritesThePacedTrackerRecordingAndItsReport) {
    AudioCheckRig rig;
    // The check runs 10 seconds in chunks of 1470 frames, a thirtieth of a second. Pulses 98,490
    // frames apart start 2.23333 seconds apart; the fifth starts at frame 393,960, and a sixth
    // would need frame 492,450, past the 441,000 of the recording.
    mixerSelfTest(rig.audio, 13);

    // The ping lasts 4410 frames at 22050 Hz, 8820 output frames; it ends on frame 8819, whose
    // quiet interval of 88,200 + 1 frames runs out after frame 97,020; the first chunk start after
    // that is 67 x 1470 = 98,490, and so on every 98,490 frames.
    EXPECT_EQ(fixtures::readTextFile(rig.reports() / "tracker_audio_checks.json"),
              "{\n  \"status\": \"passed\",\n  \"pulse_seconds\": 0.2,\n  \"quiet_seconds_after_pulse\": 2,\n"
              "  \"test_seconds\": 10,\n  \"pulse_start_seconds\": [0, 2.23333, 4.46667, 6.7, 8.93333],\n"
              "  \"tones_overlap\": false\n}\n");

    const auto wav = fileBytes(rig.reports() / "motion-tracker-paced.wav");
    // 441,000 frames of 4 bytes follow the 44-byte header. This is an ASSERT because the header
    // comparison and sampleAt index the bytes without a bound of their own.
    ASSERT_EQ(wav.size(), 44u + 1'764'000u);
    // Numbers are little-endian. The RIFF size counts all that follows its own field, so it is the
    // data size plus 36.
    const std::array<std::uint8_t, 44> header = {
        'R', 'I', 'F', 'F', 0xC4, 0xEA, 0x1A, 0x00,  // 1,764,036
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',  16, 0, 0, 0, 1, 0, 2, 0,
        0x44, 0xAC, 0x00, 0x00,                  // 44100
        0x10, 0xB1, 0x02, 0x00,                  // 176400
        4, 0, 16, 0, 'd', 'a', 't', 'a', 0xA0, 0xEA, 0x1A, 0x00};  // 1,764,000
    EXPECT_TRUE(std::equal(header.begin(), header.end(), wav.begin()));
    // The ping is heard from the first frame; the recording is silent once it has ended.
    const auto sampleAt = [&](std::size_t frame, int channel) {
        const std::size_t at = 44 + 4 * frame + 2 * channel;
        // The two bytes are joined as an int, and the cast brings back the sign: 0xFF and 0xFF
        // give 65,535, which becomes -1.
        return static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8));
    };
    // A single sample of a tone may be 0, so one non-zero sample among the first 100 is enough.
    bool heardEarly = false;
    for (std::size_t f = 0; f < 100; ++f) heardEarly = heardEarly || sampleAt(f, 0) != 0;
    EXPECT_TRUE(heardEarly);
    // Frame 20,000 lies between the end of the first ping at 8820 and the second pulse at 98,490.
    EXPECT_EQ(sampleAt(20'000, 0), 0);
    EXPECT_EQ(sampleAt(20'000, 1), 0);
}

TEST(AudioChecks, WithoutADeviceStatusPathTheMixerCheckWritesNothing) {
    AudioCheckRig rig;
    rig.mixer().statusPath.clear();
    EXPECT_GT(mixerSelfTest(rig.audio, 13), 0);
    // The rig's constructor made the folder, so is_empty has a directory to look at. The check
    // itself still ran, as its count above 0 shows.
    EXPECT_TRUE(std::filesystem::is_empty(rig.reports()));
}

TEST(AudioChecks, AMissingOrBrokenSoundFailsWithItsSentenceAndReleasesTheMutex) {
    struct Case {
        const char* name;
        std::function<void(AudioCheckRig&)> damage;
        std::function<void(AudioCheckRig&)> check;
        std::string sentence;
    };
    const auto mixer13 = [](AudioCheckRig& rig) { mixerSelfTest(rig.audio, 13); };
    // Most rows damage a slot through fill, which also copies the two tracker slots into
    // trackerClick and trackerPing. The ping row clears slots[22] directly, so trackerPing still
    // holds its sound and just the slot is empty.
    const Case cases[] = {
        {"the slot under test is empty", [](AudioCheckRig& rig) { rig.fill(13, nullptr); }, mixer13,
         "Missing audio sample for mixer test"},
        {"the slot lies past the table", [](AudioCheckRig&) {}, [](AudioCheckRig& rig) { mixerSelfTest(rig.audio, 111); },
         "Missing audio sample for mixer test"},
        {"a stereo sound whose channels differ", [](AudioCheckRig& rig) { rig.fill(13, fixtures::sineSound(440.0f, 8000.0f, 4000, 2, 32000)); }, mixer13,
         "Centred mono SFX acquired a stereo phase difference"},
        {"a sound far beyond full scale", [](AudioCheckRig& rig) { rig.fill(13, fixtures::constantSound(2.0e6f, 2000)); },
         mixer13, "Single SFX saturated the mixer"},
        {"a sound of silence", [](AudioCheckRig& rig) { rig.fill(13, fixtures::constantSound(0.0f, 2000)); }, mixer13,
         "SFX duration or signal check failed"},
        {"no menu select sound", [](AudioCheckRig& rig) { rig.fill(1, nullptr); }, mixer13,
         "Missing original menu selection sounds"},
        {"no flamethrower loop", [](AudioCheckRig& rig) { rig.fill(11, nullptr); }, mixer13,
         "Missing flamethrower loop sample"},
        {"no flamethrower release", [](AudioCheckRig& rig) { rig.fill(10, nullptr); }, mixer13,
         "Flamethrower release failed to stop sustained audio"},
        {"no tracker ping in its slot", [](AudioCheckRig& rig) { rig.mixer().slots[22] = nullptr; }, mixer13,
         "Missing tracker ping sample"},
        {"no tracker sweep click", [](AudioCheckRig& rig) { rig.fill(21, nullptr); }, mixer13,
         "Sweep click blocked immediate enemy contact ping"},
        {"the reports folder is missing",
         [](AudioCheckRig& rig) { std::filesystem::remove_all(rig.reports()); }, mixer13,
         "Cannot write paced tracker diagnostic"},
        {"no ambient sound", [](AudioCheckRig& rig) { rig.fill(13, nullptr); },
         [](AudioCheckRig& rig) { ambientMixerSelfTest(rig.audio); }, "Missing ambient mixer fixture"},
        {"a silent movie track", [](AudioCheckRig&) {},
         [](AudioCheckRig& rig) {
             // As long as the valid track, 4 bytes for each frame, so that silence is the one
             // difference.
             movieAudioSelfTest(rig.audio, rig.root.write("GameData/PS1/Movies/INTRO.pcm",
                                                          std::vector<std::uint8_t>(4 * kMovieFrames, 0)));
         },
         "Movie audio was silent while gameplay was paused"},
        {"a movie track of exactly 400 blocks", [](AudioCheckRig&) {},
         [](AudioCheckRig& rig) { movieAudioSelfTest(rig.audio, writeMoviePcm(rig, 102'400)); },
         "Movie audio ended before its pause could be checked"},
        {"a movie track cut inside a frame", [](AudioCheckRig&) {},
         [](AudioCheckRig& rig) {
             // 6 bytes are one frame and a half.
             movieAudioSelfTest(rig.audio, rig.root.write("GameData/PS1/Movies/INTRO.pcm", std::vector<std::uint8_t>(6, 1)));
         },
         "Invalid movie PCM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row keeps one row's damage out of the next.
        AudioCheckRig rig;
        c.damage(rig);
        EXPECT_EQ(errorOf([&] { c.check(rig); }), c.sentence);
        EXPECT_TRUE(rig.mixer().mutex.try_lock()) << "the mutex is released on the way out";
        rig.mixer().mutex.unlock();
    }
}

TEST(AudioChecks, AMissingMovieTrackFailsInTheAssetReaderNamingIt) {
    AudioCheckRig rig;
    const auto path = rig.root.path() / "GameData/PS1/Movies/INTRO.pcm";
    const std::string error = errorOf([&] { movieAudioSelfTest(rig.audio, path); });
    // The message is searched and not compared whole, because it may carry the temporary root's
    // path, which changes between runs.
    EXPECT_NE(error.find("Missing asset"), std::string::npos) << error;
    EXPECT_NE(error.find("INTRO.pcm"), std::string::npos) << error;
}

TEST(AudioChecks, TheSpatialToneRefusesChunksOfNoFramesAndIsTheSameInAnyChunks) {
    AudioCheckRig rig;
    const auto impulse = fixtures::constantSound(0.0f, 2048);
    std::vector<std::int16_t> tone;
    // The last argument is the chunk size; with 0 frames a chunk the render could not advance.
    EXPECT_EQ(errorOf([&] { renderSpatialTestTone(tone, rig.mixer(), impulse, -1000.0f, 0.0f, 0.0f, true, 0); }),
              "invalid_argument");
    EXPECT_TRUE(rig.mixer().voices.empty()) << "refused before the mixer is touched";

    // A ramp heard off to one side and behind, so that the far ear's delay and filter matter:
    // one call, chunks of 7 and of 1 give the same samples.
    const auto ramp = fixtures::rampSound(2048, 100.0f, 30000);
    std::vector<std::int16_t> whole;
    // A chunk of 512 frames renders the tone in one call: 512 frames in two channels are the 1024
    // samples.
    renderSpatialTestTone(whole, rig.mixer(), ramp, -300.0f, -400.0f, 0.3f, true, 512);
    EXPECT_EQ(whole.size(), 1024u);
    // 7 and 511 do not divide 512, so both end on a chunk of one frame: 73 * 7 = 511. A chunk of 1
    // crosses a call boundary at each frame, where delay, filter and position have to carry over.
    for (std::uint32_t chunk : {7u, 1u, 511u}) {
        SCOPED_TRACE(chunk);
        std::vector<std::int16_t> chunked;
        renderSpatialTestTone(chunked, rig.mixer(), ramp, -300.0f, -400.0f, 0.3f, true, chunk);
        EXPECT_EQ(chunked, whole);
    }
    // Four renders have run by now, so a count of one also shows that each replaced the voice
    // before it.
    ASSERT_EQ(rig.mixer().voices.size(), 1u) << "the voice stays in the mixer";
    EXPECT_TRUE(rig.mixer().headphoneMode);
}

TEST(AudioChecks, NoCheckRunsBesideAnOutputThread) {
    AudioCheckRig rig;
    // A std::thread stays joinable until it is joined, even after its empty body has returned, so
    // the refusal does not depend on timing.
    rig.mixer().thread = std::thread([] {});
    EXPECT_THROW(mixerSelfTest(rig.audio, 13), std::logic_error);
    EXPECT_THROW(spatialAudioSelfTest(rig.audio), std::logic_error);
    // Destroying a joinable std::thread ends the program, so it is joined before the rig goes.
    rig.mixer().thread.join();
}

}  // namespace
}  // namespace morvath::checks
