/*
 * Builds the path of the disc's main executable under a root folder and, when no regular file is
 * there, the text that tells the player what is missing.
 */
#include "app/startup/game_data_check.h"

#include <system_error>

namespace morvath::app {

std::filesystem::path discExecutablePath(const std::filesystem::path& root) {
    return root / "GameData" / "PS1" / "CD" / "QRZT_408.15";
}

std::string missingGameDataMessage(const std::filesystem::path& root) {
    const std::filesystem::path executable = discExecutablePath(root);
    std::error_code error;
    if (std::filesystem::is_regular_file(executable, error)) return {};
    const std::filesystem::path disc = executable.parent_path();
    // Without the CD folder the text names the folder, otherwise the executable. The error_code
    // overloads make a failed lookup count as missing instead of throwing.
    const std::filesystem::path missing = std::filesystem::is_directory(disc, error) ? executable : disc;
    return "No imported game disc was found.\n\nMissing: " + missing.string() +
           "\n\nMorvath plays from your own copy of the game. Start the launcher (the \"launcher\" program "
           "beside the \"game\" folder), choose your disc image's .cue file (a BIN/CUE dump of your own disc, "
           "its .bin beside it) and import it; then start the game from the launcher.";
}

}  // namespace morvath::app
