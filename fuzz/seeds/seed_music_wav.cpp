/*
 * Seeds WAV files: 16-bit stereo, 8-bit with an odd-sized LIST chunk ahead of its data, and 32-bit
 * samples under format code 3, floating point.
 */
#include "fixtures/wav_writer.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
const SeedRegistration seeds("fuzz_music_wav", [] {
    using fixtures::WavWriter;
    return std::vector<fixtures::Bytes>{
        fixtures::musicWav(2, 44100, 16),
        WavWriter().fmt(1, 1, 22050, 8, 2).chunk("LIST", fixtures::Bytes{'I', 'N', 'F', 'O', 'x'}).data8({0, 128, 255}).build(),
        WavWriter().fmt(3, 1, 8000, 32).chunk("data", fixtures::Bytes(8, 0)).build(),
    };
});
}  // namespace
}  // namespace morvath::fuzz
