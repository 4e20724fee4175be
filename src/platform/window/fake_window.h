#pragma once
// Headless window for tests: its sizes, flags and failures are set by the test, every call that
// changes it is recorded, the events it pumps are the ones the test queued, and a software frame
// it is shown lands in a pixel buffer of the client's size that the test can read.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace morvath::plat {

class FakeWindow : public Window {
public:
    struct Placement {
        WindowStyle style = WindowStyle::Framed;
        ScreenRect outer;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    struct ExclusiveRequest {
        std::int32_t display = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        friend bool operator==(const ExclusiveRequest&, const ExclusiveRequest&) = default;
    };

    // --- scripted by the test ---
    bool failCreate = false;
    bool openGlAvailable = true;  // a window for OpenGL can be made
    bool failExclusive = false;   // every exclusive switch is refused
    bool alt = false;             // altDown()
    FrameExtents frame{8, 31, 8, 8};
    bool foreground = true;
    bool keptOnTop = false;       // topmost()

    // Queues an event for the next pump.
    void push(const Event& event) { queue_.push_back(event); }
    // Sets the outer rectangle and style as a window manager would, without recording a placement.
    void setPlacementQuietly(WindowStyle style, ScreenRect outer);
    void setVisible(bool visible) { visible_ = visible; }

    // --- recorded ---
    std::vector<std::wstring> titles;              // every title set, in order
    std::vector<Placement> placements;
    std::vector<ExclusiveRequest> exclusiveRequests;  // refused ones too
    std::optional<ExclusiveRequest> exclusive;        // the mode in force
    std::uint32_t leaveExclusiveCalls = 0;
    bool captured = false;
    std::uint32_t captureCalls = 0;   // setMouseCaptured(true) calls: each confines the cursor
    bool dragging = false;
    std::uint32_t minimizeCalls = 0;
    std::uint32_t restoreCalls = 0;
    ScreenSize minimumSize;
    ScreenSize maximumSize;
    std::uint32_t presentCalls = 0;
    double lastWaitSeconds = -1.0;
    // The client area as last presented: black around the stretched frame.
    std::vector<std::uint32_t> screen;
    ScreenSize screenSize;

    // --- Window ---
    bool create(std::wstring_view title, std::int32_t clientWidth, std::int32_t clientHeight, bool hidden) override;
    void destroy() override { exists_ = false; }
    bool exists() const override { return exists_; }
    void setOpenGlWanted(bool wanted) override { openGlWanted_ = wanted; }
    bool openGl() const override { return exists_ && openGl_; }
    std::string error() const override { return failCreate ? "window creation refused" : ""; }
    void show() override { visible_ = true; }
    void raise() override {}
    void setTitle(std::wstring_view title) override { titles.emplace_back(title); }
    std::wstring title() const override { return titles.empty() ? std::wstring{} : titles.back(); }
    ScreenSize clientSize() const override;
    ScreenRect windowRect() const override { return outer_; }
    bool visible() const override { return visible_; }
    bool isForeground() const override { return foreground; }
    bool isMinimized() const override { return minimized_; }
    void minimize() override;
    void restore() override;
    WindowStyle style() const override { return style_; }
    bool hasCaption() const override { return exists_ && style_ == WindowStyle::Framed; }
    bool topmost() const override { return exists_ && keptOnTop; }
    FrameExtents frameExtents() const override { return frame; }
    void place(WindowStyle style, ScreenRect outer) override;
    void setSizeLimits(ScreenSize minimum, ScreenSize maximum) override;
    bool enterExclusive(std::int32_t display, std::int32_t width, std::int32_t height) override;
    void leaveExclusive() override;
    void setMouseCaptured(bool capture) override;
    void beginPointerDrag() override { dragging = true; }
    void endPointerDrag() override { dragging = false; }
    bool altDown() const override { return alt; }
    void pumpEvents(EventSink& sink) override;
    void waitForInputOrTimeout(double seconds) override { lastWaitSeconds = seconds; }
    void presentSoftware(const SoftwareFrame& frame, ScreenRect target) override;

    std::uint32_t pixelAt(std::int32_t x, std::int32_t y) const {
        return screen[static_cast<std::size_t>(y) * screenSize.width + x];
    }

private:
    bool exists_ = false;
    bool openGlWanted_ = false;
    bool openGl_ = false;
    bool visible_ = false;
    bool minimized_ = false;
    WindowStyle style_ = WindowStyle::Framed;
    ScreenRect outer_;
    std::deque<Event> queue_;
};

}  // namespace morvath::plat
