#pragma once
// The menus checks on the synthetic installation, as the program runs them: the first level
// loaded, the game's own mode services and menu screens plugged in, a frame composer for the previews; the
// player's own decompilation/user holds files a player has (settings unlike the defaults, a
// progress save of an installed mission, an achievement).

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "checks/harness/command_table.h"
#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "frontend/scene_menu_screens.h"
#include "modes/mode_services.h"

namespace morvath::checks {

// The player's files by their path below decompilation/user.
inline const std::map<std::string, std::string> kPlayerFiles = {
    {"settings.cfg", "difficulty 0\nsensitivity 9\nsfx 40\nmusic 30\ninvert 1\n"},
    {"saves/slot1.sav",
     "MORVATH_NATIVE_PROGRESS 2 111 0 0 0\n0 0 0 0 100 0 0 0 0 0 15 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
     "0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"},
    {"achievements.txt", "1\n"},
};

struct MenuCheckRig {
    MenuCheckRig()
                : started((fixtures::writeGameData(root), writePlayerFiles(root), root)),
          modes(*started.scene),
          screens(*started.scene) {
        started.scene->services.gameModes = &modes;
        std::filesystem::create_directories(reports());
    }

    static const fixtures::TempRoot& writePlayerFiles(const fixtures::TempRoot& at) {
        for (const auto& [file, text] : kPlayerFiles) at.writeText(std::filesystem::path("decompilation/user") / file, text);
        return at;
    }

    Scene& scene() { return *started.scene; }
    std::filesystem::path reports() const { return root.path() / "decompilation" / "reports"; }
    // The player's files as they are now (those listed, and any other the run added).
    std::map<std::string, std::string> playerFiles() const {
        std::map<std::string, std::string> files;
        const std::filesystem::path user = root.path() / "decompilation" / "user";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(user)) {
            if (entry.is_regular_file()) {
                files[entry.path().lexically_relative(user).generic_string()] = fixtures::readTextFile(entry.path());
            }
        }
        return files;
    }
    // The check's sentence, "(no error)" when it passed.
    std::string run(CheckEntry entry) {
        CheckRun check{.scene = scene(), .services = services};
        return testing::errorOf([&] { entry(check); });
    }

    fixtures::TempRoot root;
    fixtures::StartedScene started;
    SceneModeServices modes;
    SceneMenuScreens screens;
    CheckServices services{.composer = std::make_shared<FrameComposer>()};
};

}  // namespace morvath::checks
