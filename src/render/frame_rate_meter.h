#pragma once
// Frames per second and milliseconds per frame of the presented frames, measured over
// half-second windows.

#include <cstdint>
#include <string>

namespace morvath {

class FrameRateMeter {
public:
    static constexpr double kWindowSeconds = 0.5;

    double lastTime = -1.0;   // seconds; negative: no frame yet
    double elapsed = 0.0;     // seconds gathered in the current window
    double fps = 0.0;         // of the last finished window; 0 until one has finished
    double frameMs = 0.0;     // of the last finished window
    std::uint32_t frames = 0; // intervals gathered in the current window

    // One presented frame at time t (seconds, a steady clock). A non-finite t is ignored; a
    // time not after the previous one counts nothing but becomes the new reference.
    void update(double t);
    // "FPS --   -- ms" before the first window ends, else e.g. "FPS 59.9   16.69 ms".
    std::wstring text() const;
};

}  // namespace morvath
