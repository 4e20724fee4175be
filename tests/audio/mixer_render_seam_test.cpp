// The render seam reaches each point it promises: a render call's start and end, and each voice's
// hold decision and placement for every run of frames; unset, the mix is the mixer's own.
#include "audio/mixer_render_seam.h"

#include <gtest/gtest.h>

#include "fixtures/sound_builder.h"

namespace morvath {
namespace {

using fixtures::constantSound;
using fixtures::MixerRig;

struct CountingSeam final : MixerRenderSeam {
    void beginRender(AudioMixer&) override { ++begins; }
    bool holds(const AudioMixer&, const MixerVoice& voice, bool held) override {
        ++holdQuestions;
        return held || voice.looping;  // the fault: every loop sits out
    }
    void place(const AudioMixer&, const MixerVoice&, AudioMixer::Placement&, float& gain) override {
        ++placements;
        gain *= 0.5f;
    }
    void endRender(AudioMixer&) override { ++ends; }
    int begins = 0, holdQuestions = 0, placements = 0, ends = 0;
};

TEST(MixerRenderSeam, ReachesEveryPointAndChangesOnlyWhatItPlants) {
    const auto mixOf = [](MixerRenderSeam* seam) {
        MixerRig rig;
        rig.fill(5, constantSound(8000, 44100));
        rig.voices().push_back(MixerVoice{.sound = rig.mixer().slots[5], .volume = 0.24f});
        rig.voices().push_back(MixerVoice{.sound = rig.mixer().slots[5], .volume = 0.24f, .looping = true, .emitterId = 3});
        rig.mixer().renderSeam = seam;
        auto out = rig.render(1000);  // two runs of 512 frames and less
        const double loopPosition = rig.voices()[1].position;
        out.push_back(static_cast<std::int16_t>(loopPosition));
        return out;
    };
    const auto plain = mixOf(nullptr);
    CountingSeam seam;
    const auto planted = mixOf(&seam);
    EXPECT_EQ(seam.begins, 1);
    EXPECT_EQ(seam.ends, 1);
    EXPECT_EQ(seam.holdQuestions, 4) << "two voices, two runs";
    EXPECT_EQ(seam.placements, 2) << "only the voice that plays is placed";
    EXPECT_EQ(plain.back(), 1000) << "the loop advanced without the seam";
    EXPECT_EQ(planted.back(), 0) << "and stood still with it";
    // One effect voice at half gain against two voices at full gain.
    MixerRig half;
    half.fill(5, constantSound(8000, 44100));
    half.voices().push_back(MixerVoice{.sound = half.mixer().slots[5], .volume = 0.12f});
    const auto expected = half.render(1000);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), planted.begin()));
    EXPECT_NE(plain[0], planted[0]);
}

}  // namespace
}  // namespace morvath
