#pragma once
// The game's window procedure for the self-checks: a main window of its own over a window and
// display list a check made, on the check's Scene. It answers the menu's keys, characters and
// pointer with the front end's, carries out no menu command (a check runs those itself), paints
// nothing, and lets what the game would only log (a settings file that cannot be written) through
// to the check as an exception.

#include <memory>

#include "checks/harness/check_window.h"
#include "scene/scene.h"

namespace morvath::app {

std::unique_ptr<checks::CheckWindowProcedure> makeCheckWindowProcedure(Scene& scene, plat::Window& window,
                                                                       plat::Displays& displays);

}  // namespace morvath::app
