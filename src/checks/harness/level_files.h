#pragma once
// Finding and loading the levels a check works on.

#include <filesystem>
#include <string>

#include "scene/scene.h"

namespace morvath::checks {

// The file "L<number>LEV.MAP" (exact, case-sensitive) anywhere below <root>/GameData/PS1/CD; of
// several, the first by its path in byte order, so that every installation of the same files
// gives the same level. Empty when none matches (an empty number matches nothing).
std::filesystem::path findLevelFileByNumber(const std::filesystem::path& root, const std::string& number);

}  // namespace morvath::checks
