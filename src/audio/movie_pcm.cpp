/*
 * Converts a raw movie track to a Sound in one pass, after a size check that also keeps each
 * two-byte read inside the input.
 */
#include "audio/movie_pcm.h"

#include <stdexcept>

#include "core/little_endian.h"

namespace morvath {

Sound parseMoviePcm(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() % MoviePcm::kFrameBytes != 0) throw std::runtime_error("Invalid movie PCM");
    Sound sound;
    sound.sampleRate = MoviePcm::kSampleRate;
    sound.channels = MoviePcm::kChannels;
    sound.samples.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) sound.samples.push_back(le::i16(bytes.data() + i));
    return sound;
}

}  // namespace morvath
