// The Scene's music: the menu's track or the level's, following the screen.
#include "scene/scene.h"
#include "world/assets/level_tables.h"

namespace morvath {

namespace {
constexpr std::int32_t kMenuTrack = 2;
// Extermination's second stage plays a track of its own whatever the level.
constexpr std::uint32_t kExterminationStageWithOwnTrack = 2;
constexpr std::int32_t kExterminationTrack = 20;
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
            const std::string& level = mission.levelCode;
            const std::int32_t track = exterminationStage == kExterminationStageWithOwnTrack
                                           ? kExterminationTrack
                                           : levelMusicTrack(root, level);
            audio->playMusic(root, level, track);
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
