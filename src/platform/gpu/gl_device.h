#pragma once
// The GPU device on OpenGL 3.3 core, through a context of the window (SDL2) or a surfaceless one
// (EGL). It draws every view into framebuffers of its own, including a back buffer it copies to
// the window when the frame ends, so a frame and a screenshot look the same with and without a
// window.

#include <memory>

#include "platform/gpu/device.h"
#include "platform/video/gl_context.h"

namespace morvath::gpu {

// The device takes the context; a null context makes a device whose init fails.
std::unique_ptr<Device> makeGlDevice(std::unique_ptr<plat::GlContext> context);

}  // namespace morvath::gpu
