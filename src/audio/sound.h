#pragma once
// One decoded sound, shared by the bank it came from, the slots that name it and the voices that
// play it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvath {

struct Sound {
    // Interleaved, left first, on the 16-bit integer scale (-32768..32767 as floats, not normalised).
    std::vector<float> samples;
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 1;  // 1 or 2

    std::size_t frameCount() const { return channels == 0 ? 0 : samples.size() / channels; }
};

}  // namespace morvath
