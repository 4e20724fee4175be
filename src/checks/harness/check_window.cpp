/*
 * Gives a check a window from the program's own factory and, under one planted fault, wraps it in
 * a window that misplaces framed placements. The wrapper owns the inner window and forwards every
 * call; place() alone changes an argument on the way. Queries such as windowRect() also go to the
 * inner window, so the wrapper does not hide the shift from a check that measures the result.
 */
#include "checks/harness/check_window.h"

#include "checks/harness/check_run.h"
#include "checks/harness/planted_faults.h"

namespace morvath::checks {
namespace {

// How far right of its asked place the planted fault puts a framed window: beyond any desktop,
// still inside the window system's coordinate range.
constexpr std::int32_t kOffMonitorShift = 20000;

// A window system that puts framed windows off every monitor; everything else as the real one.
class OffMonitorWindow final : public plat::Window {
public:
    // Takes ownership. The pointer must not be null, since every method dereferences it without a
    // test.
    explicit OffMonitorWindow(std::unique_ptr<plat::Window> inner) : inner_(std::move(inner)) {}

    // No position is passed here, so the fault has no effect until the first framed place().
    bool create(std::wstring_view title, std::int32_t w, std::int32_t h, bool hidden) override {
        return inner_->create(title, w, h, hidden);
    }
    void setOpenGlWanted(bool wanted) override { inner_->setOpenGlWanted(wanted); }
    bool openGl() const override { return inner_->openGl(); }
    void destroy() override { inner_->destroy(); }
    bool exists() const override { return inner_->exists(); }
    std::string error() const override { return inner_->error(); }
    void show() override { inner_->show(); }
    void raise() override { inner_->raise(); }
    void setTitle(std::wstring_view title) override { inner_->setTitle(title); }
    std::wstring title() const override { return inner_->title(); }
    plat::ScreenSize clientSize() const override { return inner_->clientSize(); }
    plat::ScreenRect windowRect() const override { return inner_->windowRect(); }
    bool visible() const override { return inner_->visible(); }
    bool isForeground() const override { return inner_->isForeground(); }
    bool isMinimized() const override { return inner_->isMinimized(); }
    void minimize() override { inner_->minimize(); }
    void restore() override { inner_->restore(); }
    plat::WindowStyle style() const override { return inner_->style(); }
    bool hasCaption() const override { return inner_->hasCaption(); }
    bool topmost() const override { return inner_->topmost(); }
    plat::FrameExtents frameExtents() const override { return inner_->frameExtents(); }
    void place(plat::WindowStyle style, plat::ScreenRect outer) override {
        // Other styles pass through unshifted, so the fault touches windowed placement alone.
        if (style == plat::WindowStyle::Framed) {
            // Both edges move together to keep the width: 100..900 becomes 20100..20900. The
            // rectangle is a by-value copy, so the caller's own stays as it was.
            outer.left += kOffMonitorShift;
            outer.right += kOffMonitorShift;
        }
        inner_->place(style, outer);
    }
    void setSizeLimits(plat::ScreenSize minimum, plat::ScreenSize maximum) override {
        inner_->setSizeLimits(minimum, maximum);
    }
    // The monitor is chosen by number rather than by coordinates, so there is nothing to shift.
    bool enterExclusive(std::int32_t display, std::int32_t w, std::int32_t h) override {
        return inner_->enterExclusive(display, w, h);
    }
    void leaveExclusive() override { inner_->leaveExclusive(); }
    void setMouseCaptured(bool captured) override { inner_->setMouseCaptured(captured); }
    void beginPointerDrag() override { inner_->beginPointerDrag(); }
    void endPointerDrag() override { inner_->endPointerDrag(); }
    bool altDown() const override { return inner_->altDown(); }
    void pumpEvents(plat::EventSink& sink) override { inner_->pumpEvents(sink); }
    void waitForInputOrTimeout(double seconds) override { inner_->waitForInputOrTimeout(seconds); }
    void presentSoftware(const plat::SoftwareFrame& frame, plat::ScreenRect target) override {
        inner_->presentSoftware(frame, target);
    }

private:
    std::unique_ptr<plat::Window> inner_;
};

}  // namespace

std::unique_ptr<plat::Window> makeCheckWindow(const CheckRun& run) {
    // Calling an empty std::function would throw std::bad_function_call; null tells the check that
    // the build has no window system.
    if (!run.services.makeWindow) return nullptr;
    std::unique_ptr<plat::Window> window = run.services.makeWindow();
    // The null test comes first because the wrapper cannot hold a null window; a factory that
    // gives none is passed on as null.
    if (window != nullptr && faultPlanted("windowed-off-monitors")) {
        window = std::make_unique<OffMonitorWindow>(std::move(window));
    }
    return window;
}

}  // namespace morvath::checks
