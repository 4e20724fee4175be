// Arbitrary bytes as a music WAV file: a sound of whole frames or one of the music errors.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "audio/music_wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto sound = morvath::parseMusicWav({data, size});
        if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate == 0 || sound.samples.empty() ||
            sound.samples.size() % sound.channels != 0)
            __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
