#pragma once
// The report the audio engine leaves behind at exit: how the device went, for bug reports.

#include <cstdint>
#include <filesystem>
#include <string>

namespace morvath {

struct AudioDeviceStatus {
    std::string backend;
    std::uint32_t sampleRate = 44100;
    std::uint32_t endpointBufferFrames = 0;
    std::uint32_t submittedBuffers = 0;
    std::uint32_t emptyBufferObservations = 0;
    std::int32_t lastHresult = 0;  // the last failure code, 0 when none; written signed
};

// Writes "audio_device_status.json" at `path`, replacing an older one; a file that cannot be
// written is left alone (the report is a courtesy, the game's exit must not fail on it).
void writeAudioDeviceStatus(const std::filesystem::path& path, const AudioDeviceStatus& status);

}  // namespace morvath
