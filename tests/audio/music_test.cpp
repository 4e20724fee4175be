// Music tracks through the engine: which tracks load, the music voice, and broken files.
#include <gtest/gtest.h>

#include "audio/kelvarin_audio.h"
#include "fixtures/error_of.h"
#include "fixtures/sound_installation.h"
#include "fixtures/temp_root.h"
#include "fixtures/wav_writer.h"

namespace morvath {
namespace {

using fixtures::TempRoot;
using testing::errorOf;

struct Engine {
    KelvarinAudio audio{std::unique_ptr<plat::AudioDevice>{}};
    AudioMixer& mixer() { return *audio.mixer; }
    // The pointers lead into the mixer's voice list, so use them before anything adds or removes
    // voices.
    std::vector<const MixerVoice*> musicVoices() {
        std::vector<const MixerVoice*> found;
        for (const auto& v : mixer().voices)
            if (v.looping && !v.exclusive && v.emitterId == 0) found.push_back(&v);
        return found;
    }
    void render(std::uint32_t frames) {
        std::vector<std::int16_t> out(frames * 2);
        mixer().render(out.data(), frames);
    }
};

TEST(Music, TracksBelow2AndMissingFilesGiveNoMusic) {
    TempRoot root;
    fixtures::SoundInstallation(root).musicTrack(1).musicTrack(2).write();
    // Track 1 has a file and is still refused, while track 7 is simply missing. All four end the
    // same way.
    for (const int track : {-1, 0, 1, 7}) {
        Engine e;
        // Track 2 starts first, so each refused request must also stop music that is already
        // playing, not just fail to start its own.
        e.audio.playMusic(root.path(), "111", 2);
        ASSERT_TRUE(e.audio.hasMusic());
        e.audio.playMusic(root.path(), "111", track);
        // The number falls back to 0 instead of keeping the requested track, unlike for a broken
        // file.
        EXPECT_EQ(e.audio.musicTrack(), 0) << track;
        EXPECT_FALSE(e.audio.hasMusic()) << track;
        EXPECT_TRUE(e.musicVoices().empty()) << track;
    }
}

TEST(Music, ATrackLoopsAsTheMusicVoice) {
    TempRoot root;
    fixtures::SoundInstallation(root).musicTrack(2).write();
    Engine e;
    e.audio.playMusic(root.path(), "menu", 2);
    EXPECT_EQ(e.audio.musicTrack(), 2);
    ASSERT_EQ(e.musicVoices().size(), 1u);
    const MixerVoice& voice = *e.musicVoices()[0];
    EXPECT_EQ(voice.sound, e.mixer().music);
    EXPECT_EQ(voice.volume, 0.22f);
    EXPECT_EQ(voice.sound->channels, 2u);
    EXPECT_EQ(voice.sound->frameCount(), 64u);
    // A one-shot would be erased once it had ended, so a voice that is still listed shows that it
    // loops.
    e.render(200);  // past the end of the 64-frame track
    ASSERT_EQ(e.musicVoices().size(), 1u) << "it loops";
}

TEST(Music, SwitchingOnRestartsTheTrackAndOffSilencesIt) {
    TempRoot root;
    fixtures::SoundInstallation(root).musicTrack(2).write();
    Engine e;
    // Switching music off does not stop a track from loading; it only keeps the voice from
    // starting.
    e.audio.setMusicEnabled(false);
    e.audio.playMusic(root.path(), "menu", 2);
    EXPECT_TRUE(e.audio.hasMusic());
    EXPECT_TRUE(e.musicVoices().empty()) << "loaded, not started";
    // An ambient loop and an exclusive loop are no music voices and stay.
    e.mixer().voices.push_back(MixerVoice{.sound = e.mixer().music, .looping = true, .emitterId = 9});
    e.mixer().voices.push_back(MixerVoice{.sound = e.mixer().music, .looping = true, .exclusive = true});

    e.audio.setMusicEnabled(true);
    // Moves the position away from 0, so that the second switch-on can be seen to restart the
    // track. It must also replace the music voice and not add another, which leaves three voices
    // in all.
    e.render(10);
    e.audio.setMusicEnabled(true);
    ASSERT_EQ(e.musicVoices().size(), 1u);
    EXPECT_EQ(e.musicVoices()[0]->position, 0.0);
    EXPECT_EQ(e.mixer().voices.size(), 3u);

    // Off removes only the music voice. The two other loops stay although they play the very same
    // sound object.
    e.audio.setMusicEnabled(false);
    EXPECT_TRUE(e.musicVoices().empty());
    EXPECT_EQ(e.mixer().voices.size(), 2u);
}

TEST(Music, ABrokenFileKeepsItsTrackNumberAndHoldsNoMusic) {
    // Each file has one fault: an unsupported sample size, format tag 3 (float) instead of PCM, or
    // no WAV structure at all.
    const struct {
        const char* name;
        fixtures::Bytes file;
        const char* error;
    } cases[] = {
        {"24_bit", fixtures::WavWriter().pcm(1, 8000, 24).chunk("data", fixtures::Bytes(6, 0)).build(),
         "Unsupported music WAV layout"},
        {"float", fixtures::WavWriter().fmt(3, 1, 8000, 32).chunk("data", fixtures::Bytes(8, 0)).build(),
         "Only PCM music WAV is supported"},
        {"not_a_wav", fixtures::Bytes(40, 'x'), "Music must be PCM WAV"},
    };
    for (const auto& c : cases) {
        TempRoot root;
        fixtures::SoundInstallation(root).musicTrack(2).write();
        root.write("GameData/PS1/Music/track03.wav", c.file);
        Engine e;
        // Good music is playing first, so the failed load must also be shown to drop the old track
        // and its voice.
        e.audio.playMusic(root.path(), "menu", 2);
        EXPECT_EQ(errorOf([&] { e.audio.playMusic(root.path(), "111", 3); }), c.error) << c.name;
        // The new number is kept although the load threw, so a track number above 0 does not prove
        // that music is loaded; hasMusic() tells that.
        EXPECT_EQ(e.audio.musicTrack(), 3) << c.name;
        EXPECT_FALSE(e.audio.hasMusic()) << c.name;
        EXPECT_TRUE(e.musicVoices().empty()) << c.name;
    }
}

}  // namespace
}  // namespace morvath
