// Faults planted in the mixer through its render seam: each is caught by the mixer checks, run in
// the order the program runs them (spatial, mixer, ambient) and then the movie audio check, with
// the sentence of the rule it breaks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "audio/mixer_render_seam.h"
#include "audio_check_rig.h"
#include "checks/audio/mixer_checks.h"
#include "fixtures/error_of.h"
#include "fixtures/movie_writer.h"

namespace morvath::checks {
namespace {

using testing::errorOf;

// One fault: whichever of the seam's points it needs.
struct FaultHooks {
    // A hook left empty changes nothing, so a row names just the points it needs. The bool given
    // to hold is the mixer's own decision, and what hold returns replaces it.
    std::function<void(AudioMixer&)> begin = {};
    std::function<bool(const AudioMixer&, const MixerVoice&, bool)> hold = {};
    std::function<void(const MixerVoice&, AudioMixer::Placement&, float&, const AudioMixer&)> placement = {};
    std::function<void(AudioMixer&)> end = {};
};

// Hands the mixer's calls at the seam on to the hooks. With no hook set, holds returns the
// decision it was given and place leaves placement and gain as they came, so the mixer behaves as
// built.
class PlantedFault final : public MixerRenderSeam {
public:
    explicit PlantedFault(FaultHooks hooks) : hooks_(std::move(hooks)) {}
    void beginRender(AudioMixer& m) override {
        if (hooks_.begin) hooks_.begin(m);
    }
    bool holds(const AudioMixer& m, const MixerVoice& v, bool held) override {
        return hooks_.hold ? hooks_.hold(m, v, held) : held;
    }
    void place(const AudioMixer& m, const MixerVoice& v, AudioMixer::Placement& p, float& gain) override {
        if (hooks_.placement) hooks_.placement(v, p, gain, m);
    }
    void endRender(AudioMixer& m) override {
        if (hooks_.end) hooks_.end(m);
    }

private:
    FaultHooks hooks_;
};

// The first check that throws ends the sequence, so the result is the sentence of the earliest
// check to notice the fault, or "(no error)" if all four pass. The order of the calls is therefore
// part of what the table expects.
std::string firstFailure(AudioCheckRig& rig) {
    const auto movie = rig.root.write("GameData/PS1/Movies/INTRO.pcm", fixtures::moviePcmBytes(110'000));
    return errorOf([&] {
        spatialAudioSelfTest(rig.audio);
        mixerSelfTest(rig.audio, 13);
        ambientMixerSelfTest(rig.audio);
        movieAudioSelfTest(rig.audio, movie);
    });
}

TEST(MixerFaults, EachPlantedFaultIsCaughtWithItsSentence) {
    struct Case {
        const char* name;
        FaultHooks fault;
        std::string sentence;
    };
    // The first row is the control: with no hooks the sequence must pass, or the other rows would
    // prove nothing. Each fault is narrow enough to get through the checks before the one named.
    // The ignored gameplay pause, for example, still honours moviePaused, and the music gain fault
    // skips exclusive and movie voices. Flooring the position loses the fraction between calls: a
    // voice at 10.5 would resume at 10.
    const Case cases[] = {
        {"none: the mixer as built", {}, "(no error)"},
        {"the right ear's path rounds differently from the left's",
         {.placement = [](const MixerVoice&, AudioMixer::Placement& p, float&,
                          const AudioMixer&) { if (p.headphone) p.earRight *= 0.999f; }},
         "Headphone directional symmetry failed"},
        {"each render call starts the voices' running state afresh (delay line, filters, position fraction)",
         {.begin =
              [](AudioMixer& m) {
                  for (MixerVoice& v : m.voices) {
                      v.delayLine.fill(0.0f);
                      v.delayIndex = 0;
                      v.filterLeft = v.filterRight = 0.0f;
                      v.position = std::floor(v.position);
                  }
              }},
         "Device-sized audio chunks changed the PCM timeline"},
        {"a looping voice takes the music gain whatever its emitter",
         {.placement =
              [](const MixerVoice& v, AudioMixer::Placement&, float& gain, const AudioMixer& m) {
                  if (v.looping && !v.exclusive && !v.movie) gain = m.musicGain;
              }},
         "Ambient sound used music volume instead of SFX volume"},
        {"the movie voice sits out a gameplay pause",
         {.hold = [](const AudioMixer& m, const MixerVoice& v, bool held) { return held || (v.movie && m.gameplayPaused); }},
         "Movie audio was silent while gameplay was paused"},
        {"a finished ping leaves no quiet interval",
         {.end = [](AudioMixer& m) { m.trackerQuietFrames = 0; }},
         "Tracker restarted before its pulse and quiet interval finished"},
        // The two below are caught only because the spatial check puts a fresh voice in place of
        // the one whose impulse has already sounded before it pauses and mutes.
        {"gameplay pause is ignored",
         {.hold = [](const AudioMixer& m, const MixerVoice& v, bool) { return v.movie && m.moviePaused; }},
         "Spatial audio ignored pause"},
        {"positioned voices ignore the SFX gain",
         {.placement = [](const MixerVoice& v, AudioMixer::Placement&, float& gain,
                          const AudioMixer&) { if (v.positioned) gain = 1.0f; }},
         "Spatial audio ignored mute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioCheckRig rig;
        // The mixer holds a plain pointer to the seam, so the fault must live through
        // firstFailure.
        PlantedFault fault(c.fault);
        rig.mixer().renderSeam = &fault;
        EXPECT_EQ(firstFailure(rig), c.sentence);
        // Locals are destroyed in reverse order, the fault before the rig. Clearing the pointer
        // keeps the mixer from holding the address of a destroyed object.
        rig.mixer().renderSeam = nullptr;
    }
}

}  // namespace
}  // namespace morvath::checks
