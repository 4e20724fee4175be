#pragma once
// One playing sound in the mixer's voice list.

#include <array>
#include <cstdint>
#include <memory>

#include "audio/sound.h"

namespace morvath {

struct MixerVoice {
    static constexpr std::uint32_t kDelayLength = 32;

    std::shared_ptr<const Sound> sound;
    double position = 0.0;  // in source frames; the fraction drives the interpolation
    float volume = 0.0f;
    bool looping = false;
    float pan = 0.0f;                // -1..1, for a voice without a place in the world
    std::uint32_t trackerTag = 0;    // 0, or the motion tracker's slot 21 (click) / 22 (ping)
    bool exclusive = false;          // the one exclusive-channel voice
    bool playsWhilePaused = false;   // a menu sound
    std::uint32_t emitterId = 0;     // the ambient emitter that owns the voice, 0 for none
    bool positioned = false;
    float x = 0.0f;  // world x
    float y = 0.0f;  // world z
    // The last interpolated first-channel samples, for the far ear's delay in headphone mode.
    std::array<float, kDelayLength> delayLine{};
    std::uint32_t delayIndex = 0;
    float filterLeft = 0.0f;
    float filterRight = 0.0f;
    bool movie = false;  // the movie sound track

    // Music and movie sound follow the music gain; everything else is an effect.
    bool isMusic() const { return movie || (looping && !exclusive && emitterId == 0); }
    std::size_t frameCount() const { return sound ? sound->frameCount() : 0; }
    bool finished() const { return !looping && position >= static_cast<double>(frameCount()); }
};

}  // namespace morvath
