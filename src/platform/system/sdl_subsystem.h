#pragma once
// One part of SDL (audio, video, game controllers) held for as long as the holder lives. SDL
// counts the holders of each part, so the audio device, the window, the display list and the
// pad source each hold what they use and let go of it alone; the hints every part shares are
// set once, before the first part starts.

#include <string>

namespace morvath::plat {

enum class SdlPart { Audio, Video, GameController };

class SdlSubsystem {
public:
    explicit SdlSubsystem(SdlPart part);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    // False when SDL could not start the part; error() then says why.
    bool started() const { return started_; }
    const std::string& error() const { return error_; }

private:
    SdlPart part_;
    bool started_ = false;
    std::string error_;
};

}  // namespace morvath::plat
