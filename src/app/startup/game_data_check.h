#pragma once
// Whether the player's disc has been imported: the game plays from <root>/GameData/PS1/CD, which
// holds the disc's files with its main executable. Without it nothing can load, and the player
// needs to be told what is missing and how to import the disc, not the first file error.

#include <filesystem>
#include <string>

namespace morvath::app {

// The disc's main executable under the root.
std::filesystem::path discExecutablePath(const std::filesystem::path& root);

// Empty when the imported disc is there; otherwise the text for the player, naming the missing
// folder or file and the way to import the disc.
std::string missingGameDataMessage(const std::filesystem::path& root);

}  // namespace morvath::app
