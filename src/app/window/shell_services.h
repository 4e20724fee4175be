#pragma once
// What the window procedure and the keyboard and mouse input ask of subsystems whose code for it
// lives elsewhere or comes later: the menu's input and commands, the automap, photo captures and
// the replay camera, replay playback and co-op. The program plugs the real ones in; tests record
// the calls. Where a subsystem may be missing, the default does nothing.

#include <cstdint>

namespace morvath::app {

// The code a menu key, click or pointer move yields; 0 is no command.
using MenuCommand = std::uint32_t;

class ShellServices {
public:
    virtual ~ShellServices() = default;

    // --- the menus ---
    // One key (or the mouse buttons 2 and 4) applied to the open menu.
    virtual MenuCommand menuHandleKey(std::uint32_t virtualKey) = 0;
    virtual void menuTypeChar(char16_t character) = 0;
    // The row under the pointer (viewport position of a viewport of width x height); true when
    // the selection changed.
    virtual bool menuHover(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual MenuCommand menuClick(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    // Carries a command out (0 only plays the menu sound the last operation chose); clears the key
    // tables and captures the mouse when it closes the menu during a game.
    virtual void runMenuCommand(MenuCommand command) = 0;
    // Binds a pad button code (0..33) to the pad action being rebound, swapping with the action
    // that had it, and saves the settings.
    virtual void menuAssignPadButton(std::uint32_t /*code*/) {}
    // With the menu on "map" closes it; in a game opens the map when the Auto Mapper is held.
    virtual void toggleAutomap() {}
    // Copies the automap grid into the menu for the "map" screen.
    virtual void captureAutomap() {}

    // --- photo mode ---
    // Puts the free camera at the player's view between the last two replay steps.
    virtual void placePhotoCameraAtView() {}
    // Saves a photo at the window's size (the capture needs the software frame composer).
    virtual void capturePhoto() {}

    // --- replays and co-op ---
    virtual void endReplayPlayback() {}
    // The host's start key in a loaded co-op level.
    virtual void confirmCoopStart() {}
};

}  // namespace morvath::app
