// Disc edits for the menus checks.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "disc_edit.h"

namespace morvath::self_checks {
namespace {

// The player's own files under decompilation/user, as a player who has played a while has them:
// settings unlike the defaults, a progress save of the first mission (installed, so a menu that
// read it would offer Continue), an achievement; and a copy of the folder beside the installation
// ("player-user-folder.copy") that verify_player_user_folder.sh compares it with after the run.
void playerUserFolder(const std::filesystem::path& root, std::span<const std::string> arguments) {
    if (!arguments.empty()) throw std::invalid_argument("no arguments");
    std::string loot;
    for (int i = 0; i < 50; ++i) loot += (i == 4 ? "100" : i == 10 ? "15" : "0") + std::string(" ");
    for (const char* folder : {"decompilation/user", "player-user-folder.copy"}) {
        const std::filesystem::path user = root / folder;
        std::filesystem::create_directories(user / "saves");
        const auto write = [&](const char* file, const std::string& text) {
            std::ofstream out(user / file, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) throw std::runtime_error("cannot write " + (user / file).string());
        };
        write("settings.cfg", "difficulty 0\nsensitivity 9\nsfx 40\nmusic 30\ninvert 1\n");
        write("saves/slot1.sav", "MORVATH_NATIVE_PROGRESS 2 111 0 0 0\n" + loot + "\n");
        write("achievements.txt", "1\n");
    }
}
const DiscEditRegistration kPlayerUserFolder{{"player-user-folder", "", playerUserFolder}};

}  // namespace
}  // namespace morvath::self_checks
