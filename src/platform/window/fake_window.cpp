/*
 * Models a window as an outer rectangle, a style and a few flags, and derives the client size from
 * them on demand. Calls from the code under test change this state and are noted in public fields,
 * while queued events and failure switches steer what it sees. A presented frame is scaled into a
 * buffer of the current client size.
 */
#include "platform/window/fake_window.h"

#include <algorithm>

namespace morvath::plat {

// A refused creation changes nothing. The OpenGL wish is read only here, so setting it later has
// no effect until the next create.
bool FakeWindow::create(std::wstring_view title, std::int32_t clientWidth, std::int32_t clientHeight, bool hidden) {
    if (failCreate) return false;
    exists_ = true;
    openGl_ = openGlWanted_ && openGlAvailable;
    visible_ = !hidden;
    titles.emplace_back(title);
    style_ = WindowStyle::Framed;
    // The frame is added around the client: with 8 pixels left and right, a client 800 wide gives
    // an outer width of 816.
    outer_ = {0, 0, clientWidth + frame.left + frame.right, clientHeight + frame.top + frame.bottom};
    return true;
}

void FakeWindow::setPlacementQuietly(WindowStyle style, ScreenRect outer) {
    style_ = style;
    outer_ = outer;
}

ScreenSize FakeWindow::clientSize() const {
    // A minimised window has no client area, so a frame presented to it leaves an empty screen.
    if (!exists_ || minimized_) return {};
    if (style_ == WindowStyle::Popup) return {outer_.width(), outer_.height()};
    return {std::max(0, outer_.width() - frame.left - frame.right), std::max(0, outer_.height() - frame.top - frame.bottom)};
}

void FakeWindow::minimize() {
    ++minimizeCalls;
    minimized_ = true;
}

void FakeWindow::restore() {
    ++restoreCalls;
    minimized_ = false;
}

void FakeWindow::place(WindowStyle style, ScreenRect outer) {
    placements.push_back({style, outer});
    style_ = style;
    outer_ = outer;
}

void FakeWindow::setSizeLimits(ScreenSize minimum, ScreenSize maximum) {
    minimumSize = minimum;
    maximumSize = maximum;
}

bool FakeWindow::enterExclusive(std::int32_t display, std::int32_t width, std::int32_t height) {
    // Recorded before the refusal; a refused switch leaves any earlier mode in force.
    exclusiveRequests.push_back({display, width, height});
    if (failExclusive) return false;
    exclusive = ExclusiveRequest{display, width, height};
    return true;
}

void FakeWindow::leaveExclusive() {
    ++leaveExclusiveCalls;
    exclusive.reset();
}

void FakeWindow::setMouseCaptured(bool capture) {
    captured = capture;
    if (capture) ++captureCalls;
}

void FakeWindow::pumpEvents(EventSink& sink) {
    // Events queued while handling one are handed out in the same pump, as a real queue would.
    while (!queue_.empty()) {
        // Copied out before the pop, because the handler may push more events.
        const Event event = queue_.front();
        queue_.pop_front();
        sink.handle(event);
    }
}

void FakeWindow::presentSoftware(const SoftwareFrame& frame, ScreenRect target) {
    ++presentCalls;
    screenSize = clientSize();
    screen.assign(static_cast<std::size_t>(screenSize.width) * screenSize.height, 0xFF000000u);
    if (frame.width <= 0 || frame.height <= 0 || target.empty()) return;
    // The loops are clipped to the client, but sampling still counts from the target's own edge,
    // so a target starting off-screen shows the frame's inner part.
    for (std::int32_t y = std::max(0, target.top); y < std::min(screenSize.height, target.bottom); ++y) {
        const std::int64_t sy = std::int64_t{y - target.top} * frame.height / target.height();
        for (std::int32_t x = std::max(0, target.left); x < std::min(screenSize.width, target.right); ++x) {
            // Nearest-pixel scaling, rounding down: a frame 2 wide on a target 4 wide takes
            // columns 0, 0, 1, 1. The 64-bit product cannot overflow.
            const std::int64_t sx = std::int64_t{x - target.left} * frame.width / target.width();
            screen[static_cast<std::size_t>(y) * screenSize.width + x] =
                frame.pixels[static_cast<std::size_t>(sy * frame.stride + sx)];
        }
    }
}

}  // namespace morvath::plat
