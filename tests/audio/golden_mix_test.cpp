// A fixed two-second script of requests, mixed in 20 ms blocks, must always give the same output:
// any change to the mixing or the play rules that alters what a player hears shows up here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>

#include "audio/kelvarin_audio.h"
#include "fixtures/sound_builder.h"

namespace morvath {
namespace {

using fixtures::sineSound;

// At 44100 Hz, 882 frames last 20 ms, so 100 blocks make two seconds.
constexpr std::uint32_t kBlockFrames = 882;
constexpr int kBlocks = 100;

// This is 64-bit FNV-1a, whose multiplication is meant to wrap. Feeding the low byte first keeps
// the hash independent of the machine's byte order.
std::uint64_t fnv1a(const std::vector<std::int16_t>& samples) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::int16_t sample : samples) {
        const auto bits = static_cast<std::uint16_t>(sample);
        for (std::uint8_t byte : {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)}) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// Each call builds its own rig, so no voice or setting carries over from one run to the next.
std::vector<std::int16_t> mixScript() {
    fixtures::MixerRig rig;
    KelvarinAudio& audio = rig.audio;
    rig.mixer().endpointBufferFrames = kBlockFrames;
    rig.fill(0, sineSound(880.0f, 9000.0f, 4410));
    rig.fill(5, sineSound(440.0f, 20000.0f, 11025, 1, 22050));
    rig.fill(6, sineSound(660.0f, 16000.0f, 44100, 2));
    rig.fill(12, fixtures::rampSound(13230));
    rig.fill(21, sineSound(2000.0f, 12000.0f, 2205));
    rig.fill(22, sineSound(1500.0f, 15000.0f, 8820));
    rig.fill(60, sineSound(100.0f, 25000.0f, 4410));
    // A looping voice without an emitter counts as music, so the later volume change scales it by
    // the music volume.
    rig.voices().push_back(MixerVoice{.sound = sineSound(220.0f, 18000.0f, 88200, 2), .volume = 0.22f, .looping = true});

    // The key is the block before which a step runs; key 60 therefore acts 1.2 seconds in. The
    // steps hold references to the audio object and must run while the rig is alive.
    const std::map<int, std::function<void()>> script = {
        {0, [&] {
             audio.playSound(5, 0.8f, -0.3f);
             audio.updateAmbientEmitter(0x300100, 60, 0.5f, 0.0f, true, 600.0f, 300.0f, true);
         }},
        {5, [&] { audio.playSoundAt(6, 1000.0f, 2000.0f); }},
        {10, [&] { audio.playSound(21, 1.0f, 0.0f); }},
        {20, [&] { audio.playSound(22, 0.9f, 0.0f); }},
        {25, [&] {
             audio.setHeadphoneMode(true);
             audio.playSoundAt(5, -500.0f, 100.0f);
             audio.playSoundAt(6, 300.0f, -900.0f);
         }},
        {40, [&] {
             audio.setListener(100.0f, 200.0f, 1.0f);
             audio.playSound(12, 1.0f, 0.5f);
         }},
        {45, [&] { audio.playSound(12, 1.0f, 0.5f); }},
        {50, [&] { audio.playExclusive(6, true); }},
        {60, [&] {
             // From block 60 to 70 the effects and the music are held, and only the menu sound
             // moves on.
             audio.setGameplayPaused(true);
             audio.playMenuSound(0);
         }},
        {70, [&] {
             audio.setGameplayPaused(false);
             audio.setVolumes(60, 40);
         }},
        {80, [&] {
             // The same id as in block 0 addresses the emitter already playing, so this update is
             // about that voice and not a new one.
             audio.updateAmbientEmitter(0x300100, 60, 0.0f, 0.0f, false, 0.0f, 0.0f, false);
             audio.setHeadphoneMode(false);
         }},
        {90, [&] { audio.playSoundAt(5, 8000.0f, 0.0f); }},
    };
    std::vector<std::int16_t> out;
    for (int block = 0; block < kBlocks; ++block) {
        // The step runs before the render, so its requests are heard from the first frame of the
        // same block.
        if (auto step = script.find(block); step != script.end()) step->second();
        const auto mixed = rig.render(kBlockFrames);
        out.insert(out.end(), mixed.begin(), mixed.end());
    }
    return out;
}

TEST(GoldenMix, AFixedScriptOfSoundsAlwaysMixesTheSame) {
    const auto out = mixScript();
    ASSERT_EQ(out.size(), 2u * kBlockFrames * kBlocks);
    const auto loudest = std::max_element(out.begin(), out.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(*loudest), 5000) << "the script is heard";
    // Comparing two runs first tells a mix that varies from run to run apart from one that has
    // merely changed, which the hash below catches.
    EXPECT_EQ(mixScript(), out);
    // The hash tells that some sample differs but not which one. Replace it only when the change
    // in sound is intended.
    EXPECT_EQ(fnv1a(out), 0x10b8abcd60a43ff6ull);
}

}  // namespace
}  // namespace morvath
