#pragma once
// The SDL2 video driver the smoke tests run on: SDL's "dummy" driver unless
// MORVATH_SMOKE_VIDEO_DRIVER names another (the test script runs them under Xvfb with "x11").

#include <cstdlib>
#include <string>

namespace morvath::plat::testing {

inline std::string smokeVideoDriver() {
    const char* driver = std::getenv("MORVATH_SMOKE_VIDEO_DRIVER");
    return driver && *driver ? driver : "dummy";
}

inline void useSmokeVideoDriver() { ::setenv("SDL_VIDEODRIVER", smokeVideoDriver().c_str(), 1); }

}  // namespace morvath::plat::testing
