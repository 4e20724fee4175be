#pragma once
// The story-movie player the Scene holds. Playback belongs to the audio and movie subsystem; the
// world only asks whether a movie is playing.

#include <cstdint>
#include <fstream>
#include <vector>

namespace morvath {

struct MoviePlayer {
    std::ifstream frameFile;                 // the open movie's frame file
    std::vector<std::uint32_t> frameBuffer;  // the decoded current frame
    std::int32_t currentFrame = -1;          // no frame shown yet
    bool playing() const { return frameFile.is_open(); }
};

}  // namespace morvath
