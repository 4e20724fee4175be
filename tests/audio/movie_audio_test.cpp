// The movie voice: one at a time, volume 0.85, bad tracks refused, stopped and paused on request.
#include <gtest/gtest.h>

#include "audio/kelvarin_audio.h"
#include "fixtures/error_of.h"
#include "fixtures/movie_writer.h"
#include "fixtures/sound_installation.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::TempRoot;
using testing::errorOf;

TEST(MovieAudio, OneMovieVoiceAtATime) {
    TempRoot root;
    const auto one = root.write("GameData/PS1/Movies/ONE.pcm", fixtures::moviePcmBytes(1));
    const auto ten = root.write("GameData/PS1/Movies/TEN.pcm", fixtures::moviePcmBytes(10));
    KelvarinAudio audio{std::unique_ptr<plat::AudioDevice>{}};
    AudioMixer& m = *audio.mixer;
    // An ambient loop stands in the list first. It must survive every movie change, which also
    // keeps the movie voice at index 1.
    m.voices.push_back(MixerVoice{.sound = std::make_shared<Sound>(Sound{{1, 2}, 44100, 1}), .volume = 0.24f, .looping = true, .emitterId = 5});
    // Set while no movie plays, so the check below shows that starting a movie clears the pause.
    audio.setMoviePaused(true);

    audio.playMovieAudio(one);
    ASSERT_EQ(m.voices.size(), 2u);
    EXPECT_TRUE(m.voices[1].movie);
    EXPECT_EQ(m.voices[1].volume, 0.85f);
    EXPECT_FALSE(m.voices[1].looping);
    EXPECT_EQ(m.voices[1].sound->frameCount(), 1u);
    EXPECT_FALSE(m.moviePaused) << "a new movie starts unpaused";

    // The frame count goes from 1 to 10 while the list stays at two voices: the old movie voice
    // was replaced, not joined.
    audio.playMovieAudio(ten);
    ASSERT_EQ(m.voices.size(), 2u);
    EXPECT_EQ(m.voices[1].sound->frameCount(), 10u);

    audio.setMoviePaused(true);
    std::vector<std::int16_t> out(8);
    // Four frames fit well within the 10-frame track, so the voice cannot end and be erased. At
    // 44100 Hz each frame moves the position by exactly 1.
    m.render(out.data(), 4);
    EXPECT_EQ(m.voices[1].position, 0.0) << "the paused movie voice stands still";
    audio.setMoviePaused(false);
    m.render(out.data(), 4);
    EXPECT_EQ(m.voices[1].position, 4.0);

    audio.stopMovieAudio();
    ASSERT_EQ(m.voices.size(), 1u);
    EXPECT_FALSE(m.voices[0].movie);
}

TEST(MovieAudio, TheInstallationsMoviePlaysItsTrack) {
    TempRoot root;
    // A movie with 0 sound frames gets a picture file but no PCM file.
    fixtures::SoundInstallation(root).movie("INTRO", 441).movie("LEGAL", 0).write();
    KelvarinAudio audio{std::unique_ptr<plat::AudioDevice>{}};
    audio.playMovieAudio(root.path() / "GameData/PS1/Movies/INTRO.pcm");
    ASSERT_EQ(audio.mixer->voices.size(), 1u);
    EXPECT_EQ(audio.mixer->voices[0].sound->frameCount(), 441u);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "GameData/PS1/Movies/LEGAL.pcm"));
    EXPECT_TRUE(std::filesystem::exists(root.path() / "GameData/PS1/Movies/LEGAL.bgra"));
}

TEST(MovieAudio, BadTracksAreRefusedAndLeaveTheVoicesAlone) {
    TempRoot root;
    const auto good = root.write("GameData/PS1/Movies/GOOD.pcm", fixtures::moviePcmBytes(3));
    // Six bytes are one and a half stereo frames of 4 bytes each.
    const auto six = root.write("GameData/PS1/Movies/SIX.pcm", fixtures::Bytes(6, 1));
    const auto empty = root.write("GameData/PS1/Movies/EMPTY.pcm", {});
    KelvarinAudio audio{std::unique_ptr<plat::AudioDevice>{}};
    // A good track plays first, so the checks below show that a refused file is rejected before
    // the current voice is touched.
    audio.playMovieAudio(good);
    EXPECT_EQ(errorOf([&] { audio.playMovieAudio(six); }), "Invalid movie PCM");
    EXPECT_EQ(errorOf([&] { audio.playMovieAudio(empty); }), "Invalid movie PCM");
    ASSERT_EQ(audio.mixer->voices.size(), 1u);
    EXPECT_EQ(audio.mixer->voices[0].sound->frameCount(), 3u);
}

}  // namespace
}  // namespace morvath
