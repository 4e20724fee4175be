#pragma once
// A Scene on the synthetic installation, its Extermination deck included, with the game modes'
// own services plugged in, for the tests of Extermination levels.
//
//   ExterminationScene s;
//   loadExtermination(s.scene, 1);
//   s.step();                      // one simulation step and the rules after it

#include <filesystem>
#include <string>

#include "modes/survival_scene.h"
#include "fixtures/extermination_deck.h"

namespace morvath {

class ExterminationScene : public SurvivalScene {
public:
    std::filesystem::path deckFolder(std::uint32_t level) const { return fixtures::deck::folder(root, level); }
    void writeDeckFile(std::uint32_t level, const std::string& name, const std::string& text) const {
        root.writeText(deckFolder(level).lexically_relative(root.path()) / name, text);
    }
    void writeDeckMap(std::uint32_t level, const fixtures::LevelBuilder& map) const {
        root.write(deckFolder(level).lexically_relative(root.path()) / ("L" + fixtures::deck::mapCode(level) + "LEV.MAP"),
                   map.levelFile());
    }
    void step(bool use = false) {
        scene.useRequest = use;
        SurvivalScene::step(0, 0, false);
    }
};

}  // namespace morvath
