#pragma once
// A movie's sound track as the importer writes it (<NAME>.pcm): no header, interleaved signed
// 16-bit little-endian samples, left then right, 44100 frames per second.

#include <cstdint>
#include <span>

#include "audio/sound.h"

namespace morvath {

struct MoviePcm {
    static constexpr std::uint32_t kSampleRate = 44100;
    static constexpr std::uint32_t kChannels = 2;
    static constexpr std::size_t kFrameBytes = 4;
};

// The track as a stereo sound; throws "Invalid movie PCM" when the file is empty or not whole
// stereo frames.
Sound parseMoviePcm(std::span<const std::uint8_t> bytes);

}  // namespace morvath
