#pragma once
// A test's way into AudioMixer::render: a test plants one fault in the mix through it and shows
// that the mixer's self-checks catch that fault. The game never sets one; unset, it costs render
// a pointer test per render call and per voice in each run of 512 frames.

#include "audio/audio_mixer.h"

namespace morvath {

class MixerRenderSeam {
public:
    virtual ~MixerRenderSeam() = default;
    // Before the first frame of a render call, with the mutex held.
    virtual void beginRender(AudioMixer& /*mixer*/) {}
    // Whether a voice sits out a run of frames; `held` is the mixer's own answer.
    virtual bool holds(const AudioMixer& /*mixer*/, const MixerVoice& /*voice*/, bool held) { return held; }
    // A voice's placement and its music or SFX gain for a run of frames, as the mixer worked them out.
    virtual void place(const AudioMixer& /*mixer*/, const MixerVoice& /*voice*/, AudioMixer::Placement& /*placement*/,
                       float& /*categoryGain*/) {}
    // After the last frame of a render call, before the finished voices go; mutex held.
    virtual void endRender(AudioMixer& /*mixer*/) {}
};

}  // namespace morvath
