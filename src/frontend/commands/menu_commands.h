#pragma once
// Carrying out what the menu decided: a key, click or pad button gave a MenuCommand (0..42, see
// MenuCommandCode), and runMenuCommand starts and leaves game modes, loads and saves slots,
// checks passwords and cheat codes, selects weapons, uses batteries, opens replays and their
// photo folders, writes the Extermination slots and closes the window. After most commands it
// applies the settings to the renderer and the audio engine, plays the menu sound the input
// chose, clears the keys and captures the mouse when play resumes.

#include "frontend/commands/menu_command_host.h"
#include "scene/menu_command.h"
#include "scene/scene.h"

namespace morvath {

inline constexpr std::string_view kMenuCommandFailed = "menu command failed: ";

// Runs `command` on the Scene; main thread only, between window events. Never lets a command's
// std::exception out: it is logged as "menu command failed: <message>", shown in the menu's
// status text, and the menu is open. What the failing command had changed before a level load is
// put back; when the load itself failed part-way, the half-built level cannot be resumed: the
// menu returns to the front end.
void runMenuCommand(Scene& scene, MenuCommandHost& host, MenuCommand command);

}  // namespace morvath
