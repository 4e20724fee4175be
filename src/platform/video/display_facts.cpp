/*
 * Gathers the desktop size and the GPU name separately, so failing to get one leaves the other
 * unaffected. The size comes from SDL's desktop mode, the name from a throwaway EGL context that
 * is gone again before the call returns.
 */
#include "platform/video/display_facts.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/system/sdl_subsystem.h"
#include "platform/video/gl_context.h"

namespace morvath::plat {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

using GetString = const unsigned char* (*)(unsigned);

std::optional<std::string> glRendererName() {
    // create() leaves the context current, which glGetString needs. The size is only stored, so 1
    // × 1 is enough.
    const std::unique_ptr<SurfacelessGlContext> context = SurfacelessGlContext::create({1, 1});
    if (context == nullptr) return std::nullopt;
    const auto getString = reinterpret_cast<GetString>(context->procAddress("glGetString"));
    if (getString == nullptr) return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (name == nullptr || *name == '\0') return std::nullopt;
    // Copied because the driver's string need not outlive the context, which is destroyed on
    // return.
    return std::string(name);
}

}  // namespace

void addDisplayFacts(SystemFacts& facts) {
    const SdlSubsystem video(SdlPart::Video);
    SDL_DisplayMode mode{};
    if (video.started() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        facts.displayWidth = mode.w;
        facts.displayHeight = mode.h;
    }
    if (std::optional<std::string> gpu = glRendererName()) facts.gpu = std::move(gpu);
}

}  // namespace morvath::plat
