#pragma once
// What the menu commands ask of the program around the front end: the main window, the game
// modes, co-op, replays, the GPU renderer, the desktop and the session log. The program
// implements it over its own objects; self-checks run the commands without a window; tests record
// the calls. Where a subsystem may be missing, the default says so or does nothing.

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "scene/menu.h"
#include "scene/menu_command.h"
#include "scene/menu_command_modes.h"

namespace morvath {

// The main window as the commands use it.
class MenuCommandWindow {
public:
    virtual ~MenuCommandWindow() = default;
    // Forgets every key and mouse button held or pressed, so the key that closed the menu does
    // not also act in the game.
    virtual void clearKeys() = 0;
    virtual void setMouseCapture(bool capture) = 0;
    // Asks for the window to be painted again.
    virtual void invalidate() = 0;
    // Brings the window and the display into the state of the display settings.
    virtual void applyDisplayMode() = 0;
    // Closes the window, which runs the program's orderly shutdown.
    virtual void close() = 0;
};

class MenuCommandHost {
public:
    virtual ~MenuCommandHost() = default;

    // The main window; null without one.
    virtual MenuCommandWindow* window() = 0;
    virtual MenuCommandModes& gameModes() = 0;

    // The co-op runtime's lobby actions: true when it carried the command out (it takes 22..29).
    virtual bool coopLobbyAction(MenuCommand /*command*/) { return false; }
    // True while a co-op session exists, in its lobby too.
    virtual bool coopSessionActive() const { return false; }
    // Starts playing a recorded replay.
    virtual void startReplayPlayback(const std::filesystem::path& /*replay*/) {
        throw std::runtime_error("Replay playback is not available");
    }
    // Opens a folder in the desktop's file manager; false when that failed.
    virtual bool openFolder(const std::filesystem::path& /*folder*/) { return false; }
    // When a GPU renderer exists: vsync and texture filtering follow the menu's settings, the
    // menu's `msaaChoices` become the sample counts it offers and `msaa` the count it chose.
    virtual void applyRendererSettings(Menu& /*menu*/) {}
    // An "ERROR: " line in the session log.
    virtual void logSessionError(std::string_view text) = 0;
};

}  // namespace morvath
