#pragma once
// The footer line that explains the selected entry, chosen from the screen, the row and the
// label. An empty text means the entry has none (the painter then shows its general hint).

#include <string>
#include <string_view>

#include "scene/menu.h"

namespace morvath {

// The help of the selected entry, whose label is passed in (empty when no entry is selected).
std::wstring entryHelpText(const Menu& menu, std::wstring_view label);

// The help of a main-menu label; "Continue" with a saved mission names it. Empty for a label the
// main menu does not have.
std::wstring mainEntryHelpText(std::wstring_view label, const std::string& continueLevel);

}  // namespace morvath
