// The Scene's music follows the screen: the menu's track in the front end, the level's in play
// and in the pause menu, silence while the mission brief shows.
#include <gtest/gtest.h>

#include "fixtures/sound_installation.h"
#include "fixtures/temp_root.h"
#include "scene/scene.h"

namespace morvath {
namespace {

struct MusicScene {
    MusicScene() {
        fixtures::SoundInstallation(root).musicTrack(2).musicTrack(5, "111").musicTrack(20).write();
        scene.root = root.path();
        scene.audio = std::make_unique<KelvarinAudio>(std::unique_ptr<plat::AudioDevice>{});
        scene.mission.levelCode = "111";
        scene.levelMusic = 5;  // as the load of 111 leaves it
    }
    const MixerVoice* musicVoice() {
        for (const auto& v : scene.audio->mixer->voices)
            if (v.looping && !v.exclusive && v.emitterId == 0) return &v;
        return nullptr;
    }
    void play(std::uint32_t frames) {
        std::vector<std::int16_t> out(frames * 2);
        scene.audio->mixer->render(out.data(), frames);
    }

    fixtures::TempRoot root;
    Scene scene;
};

TEST(SceneMusic, MainMenuPlaysTrack2AndThePauseMenuKeepsTheLevelTrack) {
    MusicScene m;
    Scene& scene = m.scene;

    scene.menu.menuOpen = true;  // the front end at start-up: no game in progress
    scene.updateMusic();
    EXPECT_EQ(scene.audio->musicTrack(), 2);
    ASSERT_NE(m.musicVoice(), nullptr);

    scene.menu.menuOpen = false;  // a level starts
    scene.updateMusic();
    EXPECT_EQ(scene.audio->musicTrack(), 5);
    ASSERT_NE(m.musicVoice(), nullptr);
    m.play(10);
    ASSERT_EQ(m.musicVoice()->position, 10.0);

    scene.menu.menuOpen = true;  // the pause menu: the game is in progress
    scene.menu.gameInProgress = true;
    scene.audio->setGameplayPaused(true);
    scene.updateMusic();
    m.play(10);
    EXPECT_EQ(scene.audio->musicTrack(), 5);
    ASSERT_NE(m.musicVoice(), nullptr);
    EXPECT_EQ(m.musicVoice()->position, 10.0) << "the level's track stands still, neither restarted nor advanced";

    scene.menu.gameInProgress = false;  // left for the main menu
    scene.audio->setGameplayPaused(false);
    scene.updateMusic();
    EXPECT_EQ(scene.audio->musicTrack(), 2);
    ASSERT_NE(m.musicVoice(), nullptr);
    EXPECT_EQ(m.musicVoice()->position, 0.0);
}

TEST(SceneMusic, TheBriefSilencesTheLevelTrack) {
    MusicScene m;
    Scene& scene = m.scene;
    // As a level load leaves it: music off, then the level's track loaded.
    scene.audio->setMusicEnabled(false);
    scene.audio->playMusic(m.root.path(), "111", 5);
    scene.mission.briefShowing = 1;
    scene.updateMusic();
    EXPECT_EQ(scene.audio->musicTrack(), 5);
    EXPECT_EQ(m.musicVoice(), nullptr);
    scene.mission.briefShowing = 0;
    scene.updateMusic();
    EXPECT_NE(m.musicVoice(), nullptr);
}

// Back from the menu the level plays the track its load chose (Scene::load's rule: the table's
// line, 20 on Extermination stage 2, else the image's track table), not a second lookup of its own.
TEST(SceneMusic, BackFromTheMenuTheLevelPlaysTheTrackItsLoadChose) {
    const struct {
        const char* name;
        std::string level;
        std::int32_t chosen;  // as Scene::load leaves levelMusic
        std::int32_t track;
    } cases[] = {
        {"listed_level", "111", 5, 5},
        {"extermination_stage_2", "111", 20, 20},
        {"unlisted_level_with_the_image_tables_track", "222", 5, 5},
        {"no_track", "222", -1, 0},
    };
    for (const auto& c : cases) {
        MusicScene m;
        m.scene.mission.levelCode = c.level;
        m.scene.levelMusic = c.chosen;
        m.scene.menuMusicState = 1;  // coming from the menu
        m.scene.updateMusic();
        EXPECT_EQ(m.scene.audio->musicTrack(), c.track) << c.name;
        EXPECT_EQ(m.musicVoice() != nullptr, c.track != 0) << c.name;
    }
}

TEST(SceneMusic, WithoutAnEngineNothingHappens) {
    Scene scene;
    scene.menu.menuOpen = true;
    scene.updateMusic();
    EXPECT_EQ(scene.menuMusicState, 0);
}

}  // namespace
}  // namespace morvath
