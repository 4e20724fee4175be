/*
 * Decodes a music WAV in two stages. A walk over the chunks only records the format fields and
 * where the sample data lies, so the two chunks may come in either order. The combined result is
 * then checked once, and the samples are converted to the scale that Sound uses.
 */
#include "audio/music_wav.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "core/little_endian.h"

namespace morvath {

namespace {

// Does no bounds check itself: the caller must already know that the id's four bytes at this
// offset lie inside the file.
bool hasId(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
    return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

Sound parseMusicWav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < MusicWavLayout::kFirstChunk || !hasId(bytes, MusicWavLayout::kRiffId, "RIFF") ||
        !hasId(bytes, MusicWavLayout::kWaveId, "WAVE"))
        throw std::runtime_error("Music must be PCM WAV");
    if (bytes.size() < MusicWavLayout::kSmallestFile) throw std::runtime_error("Unsupported music WAV layout");

    std::uint32_t channels = 0;
    std::uint32_t framesPerSecond = 0;
    std::uint32_t bitsPerSample = 0;
    bool haveData = false;
    std::size_t dataStart = 0;
    std::size_t dataSize = 0;

    // The walk ends where the next chunk's header no longer fits: trailing bytes are not a chunk.
    std::uint64_t at = MusicWavLayout::kFirstChunk;
    while (at + MusicWavLayout::kChunkHeader <= bytes.size()) {
        const std::uint8_t* header = bytes.data() + at;
        const std::uint32_t size = le::u32(header + 4);
        const std::uint64_t start = at + MusicWavLayout::kChunkHeader;
        // The sum is 64-bit, so a size near the 32-bit limit cannot wrap round and pass.
        if (start + size > bytes.size()) throw std::runtime_error("Truncated music chunk");
        const std::uint8_t* chunk = bytes.data() + start;
        if (hasId(bytes, at, "fmt ")) {
            if (size < MusicWavFormatLayout::kSize ||
                le::u16(chunk + MusicWavFormatLayout::kFormatTag) != MusicWavFormatLayout::kPcm)
                throw std::runtime_error("Only PCM music WAV is supported");
            channels = le::u16(chunk + MusicWavFormatLayout::kChannels);
            framesPerSecond = le::u32(chunk + MusicWavFormatLayout::kFramesPerSecond);
            bitsPerSample = le::u16(chunk + MusicWavFormatLayout::kBitsPerSample);
        } else if (hasId(bytes, at, "data")) {
            haveData = true;
            dataStart = static_cast<std::size_t>(start);
            dataSize = size;
        }
        // An odd chunk is followed by a pad byte: data starting at 20 with size 5 puts the next
        // header at 26.
        at = start + size + (size & 1);
    }

    const std::uint32_t bytesPerFrame = channels * bitsPerSample / 8;
    // The order matters: channels and sample width are tested before the remainder, so
    // bytesPerFrame is 1, 2 or 4 there and never a zero divisor.
    if (framesPerSecond == 0 || (channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) ||
        !haveData || dataSize == 0 || dataSize % bytesPerFrame != 0)
        throw std::runtime_error("Unsupported music WAV layout");

    Sound sound;
    sound.sampleRate = framesPerSecond;
    sound.channels = channels;
    const auto data = bytes.subspan(dataStart, dataSize);
    if (bitsPerSample == 8) {
        sound.samples.reserve(data.size());
        // Unsigned 8-bit silence is 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        for (const std::uint8_t b : data) sound.samples.push_back(static_cast<float>((int{b} - 128) * 256));
    } else {
        if (dataStart + dataSize > bytes.size()) throw std::runtime_error("Truncated music WAV");
        sound.samples.reserve(data.size() / 2);
        for (std::size_t i = 0; i + 1 < data.size(); i += 2) sound.samples.push_back(le::i16(data.data() + i));
    }
    return sound;
}

}  // namespace morvath
