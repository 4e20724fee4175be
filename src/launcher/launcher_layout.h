#pragma once
// Where the window's controls and painted texts go, from the client area's size alone.

namespace morvath::launcher {

struct ControlRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const ControlRect&) const = default;
};

// The smallest client area the window allows.
inline constexpr int kMinimumWidth = 880;
inline constexpr int kMinimumHeight = 420;
// The window's first client size.
inline constexpr int kStartWidth = 900;
inline constexpr int kStartHeight = 460;

struct LauncherLayout {
    ControlRect discButton;
    ControlRect rendererBox;  // its height is that of the open list
    ControlRect playButton;
    ControlRect openLogsButton;
    ControlRect readmeButton;
    ControlRect progressBar;
    ControlRect statusBox;
    // The painted texts, each drawn inside its rectangle.
    ControlRect title;
    ControlRect subtitle;
    ControlRect requirement;
    ControlRect footer;
};

LauncherLayout layoutFor(int width, int height);

}  // namespace morvath::launcher
