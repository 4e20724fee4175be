// Arbitrary bytes as a console sound bank, decoded entry by entry: a bank or one of its errors.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "audio/sound_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto bank = morvath::parseSoundBank({data, size});
        if (bank.empty() || bank.size() > 128) __builtin_trap();
        for (const auto& sound : bank) {
            if (!sound) continue;
            if (sound->samples.empty() || sound->samples.size() % 28 != 0 || sound->sampleRate < 1000) __builtin_trap();
            for (const float s : sound->samples)
                if (!(s >= -32768.0f && s <= 32767.0f)) __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
