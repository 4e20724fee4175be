#pragma once
// The player's settings: the group of menu fields that settings.cfg stores, each named by its
// file key, with its default. The file's reader and writer belong to the front end.

#include <array>
#include <cstdint>
#include <string>

namespace morvath {

// The index of a keyboard or mouse binding in `keyBindings`. The file skips "key6": actions
// 0..5 are stored as key0..key5, actions 6..10 as key7..key11.
struct KeyAction {
    enum : std::uint32_t {
        Forward,
        Backward,
        StrafeLeft,
        StrafeRight,
        Fire,
        Use,
        NextWeapon,
        Objectives,
        Restart,
        Sprint,
        Grenade,  // grenade / secondary fire
        Count
    };
};

// The index of a gamepad binding in `padBindings`, stored as padBind0..padBind8. A binding is a
// gamepad button number 0..25 (0 south, 1 east, 2 west, 3 north, 4 back, 5 guide, 6 start, 7 left
// stick, 8 right stick, 9 left shoulder, 10 right shoulder, 11..14 d-pad up, down, left, right,
// 15..25 the further buttons), 32 the left trigger or 33 the right trigger.
struct PadAction {
    enum : std::uint32_t {
        Fire,
        Grenade,  // grenade / secondary fire
        Use,
        NextWeapon,
        PreviousWeapon,
        Sprint,
        Objectives,
        AutoMapper,
        Pause,
        Count
    };
};

// Bindings hold Windows virtual-key codes; the mouse buttons have their own (1 left, 2 right,
// 4 middle): W, S, A, D, Space, E, Q, B, R, Shift, right mouse button.
inline constexpr std::array<std::uint32_t, KeyAction::Count> kDefaultKeyBindings = {87, 83, 65, 68, 32, 69,
                                                                                   81, 66, 82, 16, 2};
// Right trigger, left trigger, west, right shoulder, left shoulder, left stick, d-pad up, d-pad
// down, start.
inline constexpr std::array<std::uint32_t, PadAction::Count> kDefaultPadBindings = {33, 32, 2, 10, 9, 7, 11, 12, 6};

struct MenuSettings {
    std::uint32_t difficulty = 1;          // 0..2
    std::uint32_t sensitivity = 3;         // mouse, 1..10
    std::uint32_t sfx = 100;               // percent
    std::uint32_t music = 100;             // percent
    std::uint32_t display_mode = 0;        // 0 windowed, 1 borderless fullscreen, 2 fullscreen
    bool invert = false;                   // invert mouse look
    std::uint32_t resolution = 0;          // render resolution preset 0..8, 0 = 1280 x 800
    bool sway = false;                     // camera sway
    std::uint32_t quality = 0;             // 0 performance rendering, 1 full resolution
    std::uint32_t renderer = 0;            // 0 DirectX 11, 1 DirectX 12, 2 Vulkan, 3 software
    std::uint32_t fov = 70;                // degrees, 50..110
    std::uint32_t aspect = 0;              // 0 automatic, 1 4:3, 2 16:9, 3 16:10, 4 21:9, 5 32:9
    bool performanceDisplay = false;       // the frame-rate box
    bool headphoneAudio = false;           // headphone spatial audio, else stereo
    std::uint32_t textureFiltering = 0;    // 0 nearest, 1 bilinear (the software renderer: nearest)
    std::uint32_t msaa = 0;                // 0, 2, 4 or 8 samples
    std::uint32_t fps = 60;                // frame-rate cap 0 (unlimited), 30, 60, 120, 144 or 175
    bool vsync = false;
    bool controller = true;                // gamepad input enabled
    std::uint32_t padSensitivity = 3;      // horizontal look, 1..10
    std::uint32_t padDeadzone = 18;        // percent, 5..40
    bool padInvert = false;
    std::uint32_t padSensitivityY = 3;     // vertical look, 1..10
    std::uint32_t padVibration = 70;       // rumble strength in percent, 0 off
    std::array<std::uint32_t, PadAction::Count> padBindings = kDefaultPadBindings;
    std::array<std::uint32_t, KeyAction::Count> keyBindings = kDefaultKeyBindings;
    std::string monitorDevice;             // id of the chosen monitor; empty: none chosen

    bool operator==(const MenuSettings&) const = default;
};

}  // namespace morvath
