#pragma once
// One GPU frame that cannot end the game: an error out of beginFrame or endFrame (a vertex budget
// overrun, a HUD buffer or target that cannot be made) skips that frame, and each distinct
// message is reported once a run, so a fault that repeats every frame does not flood the log.
//
//   if (Canvas* hud = guard.begin(renderer, rw, rh, hw, hh)) {
//       drawFrame(*hud, ...);        // the composer's own errors are the caller's
//       guard.end(renderer, hudOpaque, fade);
//   }

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "render/canvas.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath {

class GpuFrameGuard {
public:
    // `report` receives "draw: <message>" once per distinct message; by default the session log.
    explicit GpuFrameGuard(std::function<void(std::string_view)> report = {});

    // The frame's HUD canvas, or null when the frame is skipped.
    Canvas* begin(GpuRenderer& renderer, std::uint32_t renderWidth, std::uint32_t renderHeight,
                  std::uint32_t hudWidth, std::uint32_t hudHeight);
    // False when the frame was skipped; nothing of it is shown.
    bool end(GpuRenderer& renderer, bool hudOpaque, std::uint32_t fade);

    std::uint64_t skippedFrames() const { return skipped_; }

private:
    void skip(GpuRenderer& renderer, const std::exception& error);

    std::function<void(std::string_view)> report_;
    std::set<std::string> reported_;
    std::uint64_t skipped_ = 0;
};

}  // namespace morvath
