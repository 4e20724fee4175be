/*
 * Assembles a 16-bit stereo WAV byte by byte, so the result does not depend on the host's byte
 * order, and records the mixer's output into one. The recording sets up a single voice under the
 * mixer's mutex, lets the mutex go and writes a header that already states the final size. It then
 * alternates render calls with sample writes on the calling thread. Stream errors are checked
 * once, after the last block.
 */
#include "audio/diagnostic_wav.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "audio/kelvarin_audio.h"

namespace morvath {
namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kFrameBytes = kChannels * kBitsPerSample / 8;
// What follows the size field of the RIFF chunk before the samples: "WAVE", the format chunk and
// the data chunk's id and size.
constexpr std::uint32_t kRiffOverhead = 36;

// The diagnostic recording: 345 blocks of 256 frames (88,320 frames, just over two seconds).
constexpr std::uint32_t kDiagnosticSlot = 13;
constexpr std::uint32_t kDiagnosticBlocks = 345;
constexpr std::uint32_t kBlockFrames = 256;

// The caller keeps at + bytes within the 44-byte header. Bytes of value above the given width are
// dropped.
void put(std::array<std::uint8_t, kWavHeaderBytes>& out, std::size_t at, std::uint32_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putId(std::array<std::uint8_t, kWavHeaderBytes>& out, std::size_t at, const char* id) {
    for (std::size_t i = 0; id[i] != '\0'; ++i) out[at + i] = static_cast<std::uint8_t>(id[i]);
}

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> stereoWavHeader(std::uint32_t dataBytes) {
    std::array<std::uint8_t, kWavHeaderBytes> header{};
    putId(header, 0, "RIFF");
    // The field counts the bytes that follow it: 353,280 bytes of samples give 353,316. dataBytes
    // must not exceed 4,294,967,259, or the sum wraps.
    put(header, 4, dataBytes + kRiffOverhead, 4);
    putId(header, 8, "WAVEfmt ");
    put(header, 16, 16, 4);
    put(header, 20, kPcmFormat, 2);
    put(header, 22, kChannels, 2);
    put(header, 24, AudioMixer::kOutputRate, 4);
    put(header, 28, AudioMixer::kOutputRate * kFrameBytes, 4);
    put(header, 32, kFrameBytes, 2);
    put(header, 34, kBitsPerSample, 2);
    putId(header, 36, "data");
    put(header, 40, dataBytes, 4);
    return header;
}

void writeWavSamples(std::ostream& out, std::span<const std::int16_t> samples) {
    std::vector<char> bytes(2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Going through the unsigned type fixes the bit pattern before the shift: -2 becomes
        // 0xFFFE and is written as FE, FF.
        const auto value = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<char>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(value >> 8);
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void KelvarinAudio::writeDiagnosticWav(const std::filesystem::path& path) {
    AudioMixer& m = *mixer;
    {
        // The lock's block ends before the first render call, which takes the same non-recursive
        // mutex.
        std::lock_guard lock(m.mutex);
        m.voices.clear();
        m.gameplayPaused = false;
        // The slot list is empty until level sounds load, hence the size check before indexing.
        const auto sound = m.slots.size() > kDiagnosticSlot ? m.slots[kDiagnosticSlot] : nullptr;
        if (!sound) throw std::runtime_error("Missing diagnostic sound");
        // As playSound would start it at full volume, centred, without its cue and voice limits.
        m.voices.push_back(MixerVoice{.sound = sound, .volume = AudioMixer::kStartVolume});
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header = stereoWavHeader(kDiagnosticBlocks * kBlockFrames * kFrameBytes);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::array<std::int16_t, 2 * kBlockFrames> block{};
    for (std::uint32_t i = 0; i < kDiagnosticBlocks; ++i) {
        m.render(block.data(), kBlockFrames);
        writeWavSamples(out, block);
    }
    if (!out) throw std::runtime_error("Cannot write diagnostic WAV");
}

}  // namespace morvath
