#pragma once
// OpenGL that runs on the processor: Mesa's software rasterisers (llvmpipe, softpipe and the old
// swrast) draw every pixel on the CPU, behind the whole OpenGL pipeline, and the game's own
// software renderer draws the same picture faster there. The program draws in software on them
// unless the player (or a test of the OpenGL path) sets MORVATH_ALLOW_SOFTWARE_GL=1.

#include <string_view>

namespace morvath::gpu {

inline constexpr const char* kAllowSoftwareGlVariable = "MORVATH_ALLOW_SOFTWARE_GL";

// True when an OpenGL renderer string names one of Mesa's software rasterisers (the name may
// stand anywhere in it, as in "OpenGL llvmpipe (LLVM 15.0.6, 256 bits)"; letter case aside).
bool namesSoftwareRasteriser(std::string_view rendererName);

// True when MORVATH_ALLOW_SOFTWARE_GL is set to 1 in the environment.
bool softwareGlAllowed();

}  // namespace morvath::gpu
