#pragma once
// An error the player must see: a message box with an error icon, owned by no window. The text
// also goes to the standard error stream, so it reaches a terminal or the launcher's log of the
// run where no desktop can show a box.

#include <string_view>

namespace morvath::plat {

void showErrorBox(std::string_view caption, std::string_view text);

}  // namespace morvath::plat
