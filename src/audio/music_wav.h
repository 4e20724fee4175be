#pragma once
// The importer's music tracks: RIFF/WAVE files with 8-bit unsigned or 16-bit signed PCM, mono or
// stereo.

#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/sound.h"

namespace morvath {

// "RIFF" at 0, "WAVE" at 8, chunks from 12: id, u32 size, data, a pad byte after an odd size.
struct MusicWavLayout {
    static constexpr std::size_t kRiffId = 0;
    static constexpr std::size_t kWaveId = 8;
    static constexpr std::size_t kFirstChunk = 12;
    static constexpr std::size_t kChunkHeader = 8;
    static constexpr std::size_t kSmallestFile = 20;
};

// The "fmt " chunk's fields; a chunk shorter than kSize is not PCM as far as the reader goes.
struct MusicWavFormatLayout {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kFormatTag = 0;
    static constexpr std::size_t kChannels = 2;
    static constexpr std::size_t kFramesPerSecond = 4;
    static constexpr std::size_t kBitsPerSample = 14;
    static constexpr std::uint16_t kPcm = 1;
};

// The whole file decoded: samples on the 16-bit integer scale (an 8-bit value b becomes
// (b - 128) x 256). Other chunks are skipped; of a repeated chunk the last counts. Throws "Music
// must be PCM WAV", "Unsupported music WAV layout", "Truncated music WAV", "Truncated music
// chunk" and "Only PCM music WAV is supported".
Sound parseMusicWav(std::span<const std::uint8_t> bytes);

}  // namespace morvath
