/*
 * Starts the GPU renderer on a newly made device and passes settings and queries on to it. A
 * successful initBackend is what fills renderer_; the settings and queries test that pointer, so
 * before a start or after a failed one they do nothing or give a neutral answer.
 */
#include "app/window/device_gpu_renderer.h"

#include "render/gpu/gpu_startup.h"

namespace morvath::app {

DeviceGpuRenderer::DeviceGpuRenderer(GpuDeviceFactory makeDevice, GpuRendererLog log, bool keepSoftwareRasteriser)
    : makeDevice_(std::move(makeDevice)), log_(std::move(log)), keepSoftwareRasteriser_(keepSoftwareRasteriser) {}

DeviceGpuRenderer::~DeviceGpuRenderer() = default;

void DeviceGpuRenderer::logLine(std::string_view text) const {
    if (log_.line) log_.line(text);
}

bool DeviceGpuRenderer::initBackend(const std::filesystem::path& root, std::uint32_t backEnd, bool vsync) {
    // Cleared before the new attempt, so a failed restart leaves no old renderer and no old
    // software choice to be read as its result.
    renderer_.reset();
    softwareChoice_.clear();
    std::string why;
    // An empty factory counts as no device; `why` then stays empty and the general text is logged.
    std::unique_ptr<gpu::Device> device = makeDevice_ ? makeDevice_(why) : nullptr;
    if (device == nullptr) {
        logLine("GPU renderer cannot start: " + (why.empty() ? std::string("no GPU device") : why));
        return false;
    }
    GpuStartup startup = startGpuRenderer(
        std::move(device), root,
        {.backEnd = static_cast<int>(backEnd), .vsync = vsync, .keepSoftwareRasteriser = keepSoftwareRasteriser_});
    // Tested before the null renderer, so standing aside for software returns without a "cannot
    // start" line in the log.
    if (!startup.softwareChoice.empty()) {
        softwareChoice_ = std::move(startup.softwareChoice);
        return false;
    }
    if (startup.renderer == nullptr) {
        logLine("GPU renderer cannot start: " +
                (startup.reason.empty() ? std::string("the device did not start (see gpu-backend.log)") : startup.reason));
        return false;
    }
    renderer_ = std::move(startup.renderer);
    // An empty log_.error leaves the renderer's own callback as it was.
    if (log_.error) renderer_->callbacks().sessionError = log_.error;
    return true;
}

std::vector<std::uint32_t> DeviceGpuRenderer::msaaChoices() const {
    // The braces make a list with one element, the value 0, not an empty list.
    return renderer_ ? renderer_->msaaChoices() : std::vector<std::uint32_t>{0};
}

std::uint32_t DeviceGpuRenderer::chooseMsaa(std::uint32_t wanted) { return renderer_ ? renderer_->chooseMsaa(wanted) : 0; }

void DeviceGpuRenderer::setTextureFiltering(std::uint32_t filtering) {
    if (renderer_) renderer_->setTextureFiltering(filtering != 0);
}

void DeviceGpuRenderer::setVsync(bool on) {
    if (renderer_) renderer_->setVsync(on);
}

std::string DeviceGpuRenderer::rendererName() const { return renderer_ ? renderer_->rendererName() : std::string(); }

void DeviceGpuRenderer::SceneServices::clearTextureCache() {
    if (owner_.renderer_) owner_.renderer_->clearTextureCache();
}

void DeviceGpuRenderer::SceneServices::loadFontBundle(BitmapFont& font, const std::filesystem::path& root) {
    font.loadFontBundle(root);
}

void DeviceGpuRenderer::SceneServices::loadPanelFont(BitmapFont& font, const std::filesystem::path& root) {
    font.load(root);
}

}  // namespace morvath::app
