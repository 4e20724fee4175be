#pragma once
// The WAV files the audio engine and its self-checks record the mixer's output into: a 44-byte
// RIFF/WAVE header for 16-bit stereo PCM at the mixer's 44100 frames per second, then the
// interleaved samples (left first), every number little-endian.

#include <array>
#include <cstdint>
#include <ostream>
#include <span>

namespace morvath {

inline constexpr std::size_t kWavHeaderBytes = 44;

// The header of a file holding `dataBytes` bytes of samples.
std::array<std::uint8_t, kWavHeaderBytes> stereoWavHeader(std::uint32_t dataBytes);

// Writes the samples, each low byte first.
void writeWavSamples(std::ostream& out, std::span<const std::int16_t> samples);

}  // namespace morvath
