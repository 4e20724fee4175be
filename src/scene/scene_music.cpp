// The Scene's music: the menu's track or the level's, following the screen.
#include "scene/scene.h"

namespace morvath {

namespace {
constexpr std::int32_t kMenuTrack = 2;
}  // namespace

void Scene::updateMusic() {
    if (!audio) return;
    const bool inMenu = menu.menuOpen && !menu.gameInProgress;
    if (inMenu != (menuMusicState != 0)) {
        audio->setMusicEnabled(false);
        musicState = 0;
        if (inMenu) {
            audio->playMusic(root, "menu", kMenuTrack);
        } else {
            // The track the level load chose, by the same rule: the menu in between changes
            // nothing about the level's music.
            audio->playMusic(root, mission.levelCode, levelMusic);
        }
        menuMusicState = inMenu ? 1 : 0;
    }
    const std::uint8_t wanted = (inMenu || mission.briefShowing == 0) ? 1 : 0;
    if (wanted != musicState) {
        audio->setMusicEnabled(wanted != 0);
        musicState = wanted;
    }
}

}  // namespace morvath
