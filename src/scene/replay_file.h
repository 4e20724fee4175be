#pragma once
// The replay recorder and reader the Scene holds; recording and playback belong to the co-op and
// replay library above the Scene.

#include <cstdint>

namespace morvath {

class ReplayFile {
public:
    bool recording() const { return recording_; }
    // Ends an open recording; nothing without one.
    void finish() { recording_ = false; }

    bool paused = false;  // playback holds still (Enter or Space while a replay plays)

private:
    bool recording_ = false;
};

}  // namespace morvath
