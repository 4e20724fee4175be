/*
 * Checks which sound requests become mixer voices and which are refused. A test fills slots in a
 * MixerRig, makes requests through the engine or straight to the mixer, and reads the voice list,
 * where a refusal shows as no new voice and a restart as a position back at 0. Time moves by
 * rendering frames at 44100 per second, so limits can be met to the exact frame, and requests with
 * no rendering between them fall at the same moment. The slot number picks the rule, such as 21
 * and 22 for the tracker tones.
 */
#include "audio/kelvarin_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "fixtures/sound_builder.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using Cue = KelvarinAudio::ReplayCue;
using fixtures::constantSound;
using fixtures::MixerRig;

// 25 ms of output at 44100 frames per second, rounded up.
constexpr std::uint32_t kRetriggerFrames = 1103;

// Voices are matched by the sound they share, not by slot, so two slots filled with the same
// pointer are counted together.
std::size_t playing(MixerRig& rig, const std::shared_ptr<const Sound>& sound) {
    return static_cast<std::size_t>(
        std::count_if(rig.voices().begin(), rig.voices().end(), [&](const MixerVoice& v) { return v.sound == sound; }));
}

struct CueLog {
    // The hook captures this, so the log must stay where it was built and outlive the requests
    // made on the engine; a copy would not receive the cues.
    explicit CueLog(KelvarinAudio& audio) {
        audio.cueHook = [this](const Cue& cue) { cues.push_back(cue); };
    }
    std::vector<Cue> cues;
};

TEST(PlayRules, EveryRequestReportsItsCueAsPassedEvenWhenRefused) {
    MixerRig rig;
    CueLog log(rig.audio);
    rig.fill(5, constantSound(1000, 44100));
    rig.audio.playSound(5, 0.019f, 0.25f);
    EXPECT_TRUE(rig.voices().empty()) << "below 0.02: no voice";
    rig.audio.playSound(5, 3.0f, -2.0f);
    ASSERT_EQ(rig.voices().size(), 1u);
    EXPECT_FLOAT_EQ(rig.voices()[0].volume, 0.24f) << "volume capped at 1 before the 0.24 scale";
    EXPECT_EQ(rig.voices()[0].pan, -1.0f);
    rig.audio.playSoundAt(77, 10.5f, -3.0f);  // an empty slot
    rig.audio.playExclusive(200, true);       // out of range
    rig.audio.playExclusive(5, false);
    rig.audio.playMenuSound(0);  // menu sounds are not cued
    // Cues carry the arguments before capping, scaling or slot checks. For an exclusive sound the
    // third field is the loop flag, 1 or 0, and the fourth is 0.
    const std::vector<Cue> expected = {
        {Cue::kSound, 5, 0.019f, 0.25f}, {Cue::kSound, 5, 3.0f, -2.0f}, {Cue::kPositioned, 77, 10.5f, -3.0f},
        {Cue::kExclusive, 200, 1.0f, 0.0f}, {Cue::kExclusive, 5, 0.0f, 0.0f},
    };
    EXPECT_EQ(log.cues, expected);
}

TEST(PlayRules, NothingPlaysBeforeTheStreamRunsOrBeforeSlotsExist) {
    KelvarinAudio stopped(std::unique_ptr<plat::AudioDevice>{});
    // The slots are filled here, so the stopped stream alone is what refuses these requests.
    stopped.mixer->slots.assign(AudioMixer::kSlotCount, constantSound(1000, 100));
    CueLog log(stopped);
    stopped.playSound(5, 1.0f, 0.0f);
    stopped.playSoundAt(5, 0.0f, 0.0f);
    stopped.playExclusive(5, true);
    stopped.playMenuSound(0);
    stopped.updateAmbientEmitter(9, 5, 1.0f, 0.0f, true, 0.0f, 0.0f, false);
    EXPECT_TRUE(stopped.mixer->voices.empty());
    EXPECT_EQ(log.cues.size(), 3u);

    KelvarinAudio empty(std::unique_ptr<plat::AudioDevice>{});
    // Setting the flag by hand passes the running check without a device or thread, so the missing
    // slots are what refuses.
    empty.mixer->running.exchange(true);
    EXPECT_EQ(empty.soundSlotCount(), 0u);
    empty.playSound(5, 1.0f, 0.0f);
    empty.playMenuSound(0);
    EXPECT_TRUE(empty.mixer->voices.empty());
}

TEST(PlayRules, PausedGameplayRefusesEffectsButNotMenuSounds) {
    MixerRig rig;
    rig.fill(0, constantSound(1000, 4410));
    rig.fill(5, constantSound(1000, 4410));
    // Slot 22 goes by the tracker rules, which have to respect the pause as well.
    rig.fill(22, constantSound(1000, 4410));
    rig.audio.setGameplayPaused(true);
    rig.audio.playSound(5, 1.0f, 0.0f);
    rig.audio.playSoundAt(5, 0.0f, 0.0f);
    rig.audio.playSound(22, 1.0f, 0.0f);
    rig.audio.playExclusive(5, false);
    EXPECT_TRUE(rig.voices().empty());
    rig.audio.playMenuSound(0);
    ASSERT_EQ(rig.voices().size(), 1u);
    EXPECT_TRUE(rig.voices()[0].playsWhilePaused);
}

TEST(PlayRules, AtMostTwoInstancesOfAnEffect) {
    MixerRig rig;
    const auto sound = constantSound(1000, 3000);
    rig.fill(5, sound);
    rig.fill(6, sound);  // another slot naming the same sound counts as the same sound
    rig.audio.playSound(5, 1.0f, 0.0f);
    // Each request waits out the retrigger guard, so only the cap of two can refuse the third.
    rig.render(kRetriggerFrames);
    rig.audio.playSound(6, 1.0f, 0.0f);
    rig.render(kRetriggerFrames);
    rig.audio.playSound(5, 1.0f, 0.0f);
    EXPECT_EQ(playing(rig, sound), 2u) << "the third is refused";
    // The first voice has played 2206 of its 3000 frames, so 794 more end it, while the second is
    // then at 1897 and still playing.
    rig.render(3000 - 2 * kRetriggerFrames);  // the first ends
    rig.audio.playSound(5, 1.0f, 0.0f);
    EXPECT_EQ(playing(rig, sound), 2u) << "after one ended, a new one starts";
    EXPECT_EQ(rig.voices().back().position, 0.0);
}

TEST(PlayRules, TheSixteenthVoiceIsTheLastForEffects) {
    MixerRig rig;
    // Each slot gets a sound of its own, which keeps the retrigger and two-instance rules out of
    // the way and leaves the total of 16 as the one limit.
    for (std::uint32_t slot = 50; slot < 66; ++slot) {
        rig.fill(slot, constantSound(1000, 44100));
        rig.audio.playSound(slot, 1.0f, 0.0f);
    }
    rig.fill(70, constantSound(1000, 44100));
    rig.audio.playSound(70, 1.0f, 0.0f);
    rig.audio.playSoundAt(70, 0.0f, 0.0f);
    EXPECT_EQ(rig.voices().size(), 16u);
    rig.audio.playExclusive(70, true);
    EXPECT_EQ(rig.voices().size(), 17u) << "the exclusive channel is not capped";
}

TEST(PlayRules, ASecondRequestWithin25msIsRefusedEvenForReplacingSlots) {
    for (std::uint32_t slot : {5u, 12u, 13u, 42u, 43u, 94u, 95u, 38u}) {
        SCOPED_TRACE(slot);
        MixerRig rig;
        const auto sound = constantSound(1000, 44100);
        rig.fill(slot, sound);
        rig.audio.playSound(slot, 1.0f, 0.0f);
        // 1102 frames are one short of the guard. A voice at 44100 Hz moves one frame of sound per
        // frame of output, so its position shows that it played on.
        rig.render(kRetriggerFrames - 1);
        rig.audio.playSound(slot, 1.0f, 0.0f);
        ASSERT_EQ(playing(rig, sound), 1u);
        EXPECT_EQ(rig.voices()[0].position, kRetriggerFrames - 1.0) << "not restarted";
    }
}

TEST(PlayRules, UnlayeredSlotsWaitAndReplacingSlotsRestart) {
    struct Case {
        std::uint32_t slot;
        bool replaces;
    } cases[] = {{38, false}, {44, false}, {12, true}, {13, true}, {42, true}, {43, true}, {94, true}, {95, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        MixerRig rig;
        const auto sound = constantSound(1000, 44100);
        rig.fill(c.slot, sound);
        rig.fill(7, constantSound(1000, 44100));
        rig.audio.playSound(7, 1.0f, 0.0f);  // another sound is left alone
        rig.audio.playSound(c.slot, 1.0f, 0.0f);
        // At exactly 1103 frames the guard no longer applies, so what happens next is the slot's
        // own rule.
        rig.render(kRetriggerFrames);
        rig.audio.playSound(c.slot, 1.0f, 0.0f);
        ASSERT_EQ(playing(rig, sound), 1u);
        EXPECT_EQ(rig.voices().back().position, c.replaces ? 0.0 : double(kRetriggerFrames));
        EXPECT_EQ(rig.voices().size(), 2u);
    }
}

TEST(PlayRules, PositionedSoundsReachAsFarAs8192Units) {
    // The listener is at y = 1000 and the reach is measured from there: y = 9192 is 8192 away and
    // plays, y = -7192.5 is 8192.5 away and does not. A NaN position is neither inside nor outside
    // by comparison and has to be refused, not let through.
    struct Case {
        float x, y;
        bool plays;
    } cases[] = {{8192.0f, 1000.0f, true},  {8192.5f, 1000.0f, false},    {0.0f, 9192.0f, true},
                 {0.0f, -7192.5f, false}, {std::nanf(""), 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        MixerRig rig;
        rig.fill(5, constantSound(1000, 44100));
        rig.audio.setListener(0.0f, 1000.0f, 0.3f);
        rig.audio.playSoundAt(5, c.x, c.y);
        EXPECT_EQ(rig.voices().size(), c.plays ? 1u : 0u);
    }
    MixerRig rig;
    rig.fill(5, constantSound(1000, 44100));
    rig.audio.playSoundAt(5, 100.0f, 200.0f);
    const MixerVoice& voice = rig.voices()[0];
    EXPECT_TRUE(voice.positioned);
    EXPECT_EQ(voice.x, 100.0f);
    EXPECT_EQ(voice.y, 200.0f);
    // The voice keeps its place and the plain 0.24 scale; distance is not worked into its volume
    // at the start.
    EXPECT_FLOAT_EQ(voice.volume, 0.24f);
}

TEST(PlayRules, APositionedRetriggerIsRefusedOnlyNearTheEarlierSound) {
    MixerRig rig;
    const auto sound = constantSound(1000, 44100);
    rig.fill(5, sound);
    // Nothing is rendered between these requests, so the earlier sound is still within the 25 ms.
    // 63 units is too near and 64 is far enough; at 500 units the distance would allow it, and the
    // cap of two refuses.
    rig.audio.playSoundAt(5, 0.0f, 0.0f);
    rig.audio.playSoundAt(5, 63.0f, 0.0f);
    EXPECT_EQ(playing(rig, sound), 1u) << "63 units away within 25 ms: the same event";
    rig.audio.playSoundAt(5, 64.0f, 0.0f);
    EXPECT_EQ(playing(rig, sound), 2u);
    rig.audio.playSoundAt(5, 500.0f, 0.0f);
    EXPECT_EQ(playing(rig, sound), 2u) << "two instances at most";
}

// Slot 21 holds the click and slot 22 the ping, 10 and 20 ms long; their voices carry the slot
// number as trackerTag.
class TrackerTones : public ::testing::Test {
protected:
    // The member initialisers run before this body, so click and ping exist by now although they
    // are declared further down.
    TrackerTones() {
        rig.fill(21, click);
        rig.fill(22, ping);
    }
    std::size_t tagged(std::uint32_t tag) {
        return static_cast<std::size_t>(std::count_if(rig.voices().begin(), rig.voices().end(),
                                                      [&](const MixerVoice& v) { return v.trackerTag == tag; }));
    }
    MixerRig rig;
    std::shared_ptr<const Sound> click = constantSound(1000, 441);
    std::shared_ptr<const Sound> ping = constantSound(1000, 882);
};

TEST_F(TrackerTones, APingNeverOverlapsAndCutsTheClicksOff) {
    rig.audio.playSound(21, 1.0f, 0.0f);
    rig.audio.playSound(21, 1.0f, 0.0f);
    EXPECT_EQ(tagged(21), 1u) << "a click while a click plays is refused";
    rig.audio.playSound(22, 0.5f, 0.0f);
    EXPECT_EQ(tagged(21), 0u);
    ASSERT_EQ(tagged(22), 1u);
    EXPECT_FLOAT_EQ(rig.voices()[0].volume, 0.12f);
    rig.audio.playSound(22, 1.0f, 0.0f);
    rig.audio.playSound(21, 1.0f, 0.0f);
    EXPECT_EQ(rig.voices().size(), 1u) << "a ping or a click while a ping plays is refused";
}

TEST_F(TrackerTones, TwoSecondsAndOneBufferOfQuietFollowAPing) {
    rig.mixer().endpointBufferFrames = 882;
    rig.audio.playSound(22, 1.0f, 0.0f);
    rig.render(882);  // the ping ends on the block's last frame
    EXPECT_TRUE(rig.voices().empty());
    // 2 * 44100 frames and the 882-frame device buffer make 89082. The block in which the ping
    // ends takes nothing off the count.
    EXPECT_EQ(rig.mixer().trackerQuietFrames, 88200u + 882u);

    rig.render(88200 + 882 - 1);
    rig.audio.playSound(21, 1.0f, 0.0f);
    rig.audio.playSound(22, 1.0f, 0.0f);
    EXPECT_TRUE(rig.voices().empty()) << "one frame of quiet is left";
    rig.audio.setGameplayPaused(true);
    rig.render(5000);
    rig.audio.setGameplayPaused(false);
    EXPECT_EQ(rig.mixer().trackerQuietFrames, 1u) << "the gap does not run down while paused";
    rig.render(1);
    rig.audio.playSound(21, 1.0f, 0.0f);
    EXPECT_EQ(tagged(21), 1u);
}

TEST_F(TrackerTones, AClickEndingLeavesNoQuietAndAZeroBufferAddsOneFrame) {
    rig.audio.playSound(21, 1.0f, 0.0f);
    rig.render(441);
    EXPECT_EQ(rig.mixer().trackerQuietFrames, 0u);
    rig.audio.playSound(22, 1.0f, 0.0f);
    rig.render(882);
    // A buffer size of 0 counts as one frame: 88200 + 1.
    EXPECT_EQ(rig.mixer().trackerQuietFrames, 88201u) << "no device buffer yet";
}

TEST(PlayRules, TheExclusiveChannelHoldsOneVoice) {
    MixerRig rig;
    rig.fill(5, constantSound(1000, 44100));
    rig.fill(6, constantSound(1000, 44100));
    rig.audio.playExclusive(5, true);
    rig.render(100);
    // A loop already on the channel makes the same request stand with no change, while a request
    // for another slot takes the channel over.
    rig.audio.playExclusive(5, true);
    ASSERT_EQ(rig.voices().size(), 1u);
    EXPECT_EQ(rig.voices()[0].position, 100.0) << "the loop goes on, not restarted";
    rig.audio.playExclusive(6, false);
    ASSERT_EQ(rig.voices().size(), 1u);
    EXPECT_EQ(rig.voices()[0].sound, rig.mixer().slots[6]);
    EXPECT_FALSE(rig.voices()[0].looping);
    EXPECT_TRUE(rig.voices()[0].exclusive);
    rig.audio.playExclusive(6, false);
    EXPECT_EQ(rig.voices()[0].position, 0.0) << "a one-shot restarts without a retrigger guard";
}

TEST(PlayRules, MenuSounds) {
    MixerRig rig;
    rig.fill(0, constantSound(1000, 44100));
    rig.fill(1, constantSound(1000, 44100));
    rig.fill(2, constantSound(1000, 44100));
    // Slot 2 is filled, so it is refused for its number: 0 and 1 are the menu sounds.
    rig.audio.playMenuSound(2);
    rig.audio.playMenuSound(-1);
    EXPECT_TRUE(rig.voices().empty());
    rig.audio.setGameplayPaused(true);
    rig.audio.playMenuSound(0);
    rig.audio.playMenuSound(1);
    ASSERT_EQ(rig.voices().size(), 1u) << "the second cuts the first off";
    EXPECT_EQ(rig.voices()[0].sound, rig.mixer().slots[1]);
    EXPECT_FLOAT_EQ(rig.voices()[0].volume, 0.24f);
}

// The self-checks read the start rules' answers: true exactly when the request stands (a looped
// exclusive sound that already plays counts), false when it was refused.
TEST(PlayRules, TheStartRulesAnswerWhetherTheRequestStands) {
    MixerRig rig;
    AudioMixer& m = rig.mixer();
    rig.fill(0, constantSound(1000, 44100));
    rig.fill(5, constantSound(1000, 44100));
    rig.fill(21, constantSound(1000, 441));
    rig.fill(22, constantSound(1000, 882));
    // The cases run in order on one mixer, and voices is the total after each. The exclusive sound
    // is one voice, the menu sound the second and the tracker tone the third; the ping replaces
    // the click, so the total stays at 3. Moving a case changes what the later ones expect.
    struct Case {
        const char* name;
        std::function<bool()> request;
        bool started;
        std::size_t voices;
    } cases[] = {
        {"an exclusive loop", [&] { return m.startExclusive(5, true); }, true, 1},
        {"the same loop again: it goes on", [&] { return m.startExclusive(5, true); }, true, 1},
        {"an empty slot", [&] { return m.startExclusive(7, false); }, false, 1},
        {"a menu sound", [&] { return m.startMenuSound(0); }, true, 2},
        {"menu sound 2", [&] { return m.startMenuSound(2); }, false, 2},
        {"an empty menu slot", [&] { return m.startMenuSound(1); }, false, 2},
        {"a sweep click", [&] { return m.startTrackerTone(21, 1.0f); }, true, 3},
        {"a second click", [&] { return m.startTrackerTone(21, 1.0f); }, false, 3},
        {"a ping cuts the click off", [&] { return m.startTrackerTone(22, 1.0f); }, true, 3},
        {"a second ping", [&] { return m.startTrackerTone(22, 1.0f); }, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request(), c.started);
        EXPECT_EQ(rig.voices().size(), c.voices);
    }
    // Emptying the list by hand leaves no tone playing, so the quiet count set next is the one
    // reason for the refusal.
    rig.voices().clear();
    m.trackerQuietFrames = 1;
    EXPECT_FALSE(m.startTrackerTone(22, 1.0f)) << "in the quiet interval";
    // The count goes back to 0 so that the pause alone refuses what follows.
    m.trackerQuietFrames = 0;
    m.gameplayPaused = true;
    EXPECT_FALSE(m.startTrackerTone(21, 1.0f)) << "paused";
    EXPECT_FALSE(m.startExclusive(5, false)) << "paused";
    EXPECT_TRUE(m.startMenuSound(0)) << "menu sounds play over a pause";
}

TEST(PlayRules, AmbientEmittersKeepAtMostEightLoops) {
    MixerRig rig;
    rig.fill(60, constantSound(1000, 44100));
    rig.fill(61, constantSound(2000, 44100));
    // Emitter 5, at index 4, is the quietest at 0.2 and so the one to give way. A newcomer at 0.2
    // is not louder; one at 0.3 is, and takes over the same index.
    for (std::uint32_t id = 1; id <= 8; ++id)
        rig.audio.updateAmbientEmitter(id, 60, id == 5 ? 0.2f : 0.5f, 0.0f, true, 0.0f, 0.0f, false);
    ASSERT_EQ(rig.voices().size(), 8u);

    rig.audio.updateAmbientEmitter(9, 61, 0.2f, 0.0f, true, 0.0f, 0.0f, false);
    EXPECT_EQ(rig.voices()[4].emitterId, 5u) << "a ninth as quiet as the quietest is ignored";
    rig.audio.updateAmbientEmitter(9, 61, 0.3f, 0.1f, true, 0.0f, 0.0f, false);
    ASSERT_EQ(rig.voices().size(), 8u);
    EXPECT_EQ(rig.voices()[4].emitterId, 9u) << "a louder one takes the quietest one's place";
    EXPECT_EQ(rig.voices()[4].sound, rig.mixer().slots[61]);
    EXPECT_TRUE(rig.voices()[4].looping);
    EXPECT_EQ(rig.voices()[4].pan, 0.1f);

    // An update changes volume and pan, never the sound; off removes the loop, keeping the order.
    rig.audio.updateAmbientEmitter(9, 60, 0.7f, -0.5f, true, 0.0f, 0.0f, false);
    EXPECT_EQ(rig.voices()[4].sound, rig.mixer().slots[61]);
    // The volume is stored as given, without the 0.24 scale that effects get.
    EXPECT_EQ(rig.voices()[4].volume, 0.7f);
    rig.audio.updateAmbientEmitter(9, 60, 0.0f, 0.0f, false, 0.0f, 0.0f, false);
    ASSERT_EQ(rig.voices().size(), 7u);
    EXPECT_EQ(rig.voices()[4].emitterId, 6u);
}

TEST(PlayRules, AmbientLoopsStartOnlyBelowTwelveVoices) {
    MixerRig rig;
    rig.fill(60, constantSound(1000, 44100));
    // Twelve effects fill the list to the limit for ambient loops. Taking one away leaves 11, and
    // the loop becomes the twelfth voice.
    for (std::uint32_t slot = 30; slot < 42; ++slot) {
        rig.fill(slot, constantSound(1000, 44100));
        rig.audio.playSound(slot, 1.0f, 0.0f);
    }
    rig.audio.updateAmbientEmitter(3, 60, 1.0f, 0.0f, true, 0.0f, 0.0f, false);
    EXPECT_EQ(rig.voices().size(), 12u);
    rig.voices().pop_back();
    rig.audio.updateAmbientEmitter(3, 60, 1.0f, 0.0f, true, 0.0f, 0.0f, false);
    EXPECT_EQ(rig.voices().size(), 12u);
}

TEST(PlayRules, PositionedEmittersPlayAtThreeTenths) {
    MixerRig rig;
    rig.fill(60, constantSound(1000, 44100));
    rig.audio.updateAmbientEmitter(0x300040, 60, 0.9f, 0.0f, true, 512.0f, -64.0f, true);
    ASSERT_EQ(rig.voices().size(), 1u);
    // The fixed 0.3 takes the place of the 0.9 passed in and is not multiplied with it, which
    // would give 0.27. When the same emitter is updated without a position, the passed volume
    // counts again.
    EXPECT_EQ(rig.voices()[0].volume, 0.3f);
    EXPECT_TRUE(rig.voices()[0].positioned);
    EXPECT_EQ(rig.voices()[0].x, 512.0f);
    EXPECT_EQ(rig.voices()[0].y, -64.0f);
    rig.audio.updateAmbientEmitter(0x300040, 60, 0.9f, 0.0f, true, 0.0f, 0.0f, false);
    EXPECT_EQ(rig.voices()[0].volume, 0.9f);
    EXPECT_FALSE(rig.voices()[0].positioned);
}

TEST(PlayRules, VolumesAndHeadphoneMode) {
    MixerRig rig;
    rig.audio.setVolumes(150, 0);
    // Volumes are percentages: 150 is capped to a gain of 1 and 35 becomes 0.35.
    EXPECT_EQ(rig.mixer().sfxGain, 1.0f);
    EXPECT_EQ(rig.mixer().musicGain, 0.0f);
    rig.audio.setVolumes(35, 100);
    EXPECT_FLOAT_EQ(rig.mixer().sfxGain, 0.35f);

    rig.fill(5, fixtures::rampSound(4410));
    rig.audio.playSoundAt(5, -700.0f, 0.0f);
    rig.render(40);
    // This is a copy, since the voice's own delay line is what a mode switch clears. It has to
    // hold sound, or the comparisons after it would prove nothing.
    const auto history = rig.voices()[0].delayLine;
    ASSERT_NE(history[1], 0.0f);
    rig.audio.setHeadphoneMode(false);
    EXPECT_EQ(rig.voices()[0].delayLine, history) << "the same mode keeps the delay lines";
    // A real change of mode clears the delay line, its index and both filters, so nothing stored
    // under the old mode carries over.
    rig.audio.setHeadphoneMode(true);
    const MixerVoice& voice = rig.voices()[0];
    EXPECT_TRUE(std::all_of(voice.delayLine.begin(), voice.delayLine.end(), [](float s) { return s == 0.0f; }));
    EXPECT_EQ(voice.delayIndex, 0u);
    EXPECT_EQ(voice.filterLeft, 0.0f);
    EXPECT_EQ(voice.filterRight, 0.0f);
}

TEST(PlayRules, SlotQueries) {
    MixerRig rig;
    rig.fill(3, constantSound(1000, 300, 2));
    EXPECT_EQ(rig.audio.soundSlotCount(), 111u);
    EXPECT_TRUE(rig.audio.hasSound(3));
    EXPECT_FALSE(rig.audio.hasSound(4));
    EXPECT_FALSE(rig.audio.hasSound(111));
    // The length counts samples over all channels: 300 stereo frames give 600. An empty or
    // out-of-range slot gives 0.
    EXPECT_EQ(rig.audio.soundLength(3), 600u);
    EXPECT_EQ(rig.audio.soundLength(4), 0u);
    EXPECT_EQ(rig.audio.soundLength(4000), 0u);
}

TEST(PlayRules, ANaNRequestStartsNothing) {
    MixerRig rig;
    rig.fill(5, constantSound(1000, 44100));
    // Ordered comparisons with NaN are false, so a test such as volume < 0.02 would let it pass;
    // the rules have to refuse it as volume and as pan.
    rig.audio.playSound(5, std::nanf(""), 0.0f);
    rig.audio.playSound(5, 1.0f, std::nanf(""));
    rig.audio.updateAmbientEmitter(4, 5, std::nanf(""), 0.0f, true, 0.0f, 0.0f, false);
    EXPECT_TRUE(rig.voices().empty());
}

TEST(AudioEngineLifecycle, AnEngineThatNeverStartedWritesNoStatusFile) {
    fixtures::TempRoot root;
    const auto status = root.path() / "decompilation" / "reports" / "audio_device_status.json";
    {
        KelvarinAudio audio(std::unique_ptr<plat::AudioDevice>{});
        // The path is set, so a destructor that wrote a report regardless would leave the file.
        // The engine is destroyed at the end of this block, before the check.
        audio.mixer->statusPath = status;
    }
    EXPECT_FALSE(std::filesystem::exists(status));
}

}  // namespace
}  // namespace morvath
