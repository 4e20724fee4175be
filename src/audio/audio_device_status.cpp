/*
 * Writes the audio device's figures as a small JSON object, giving up silently if the file cannot
 * be opened.
 */
#include "audio/audio_device_status.h"

#include <fstream>

namespace morvath {

void writeAudioDeviceStatus(const std::filesystem::path& path, const AudioDeviceStatus& status) {
    std::error_code ignored;
    // The error is dropped because a folder that could not be made shows up as a failed open just
    // below.
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return;
    file << "{\n"
         << "  \"backend\": \"" << status.backend << "\",\n"
         << "  \"sample_rate\": " << status.sampleRate << ",\n"
         << "  \"endpoint_buffer_frames\": " << status.endpointBufferFrames << ",\n"
         << "  \"submitted_buffers\": " << status.submittedBuffers << ",\n"
         << "  \"empty_buffer_observations\": " << status.emptyBufferObservations << ",\n"
         << "  \"last_hresult\": " << status.lastHresult << "\n"
         << "}\n";
}

}  // namespace morvath
