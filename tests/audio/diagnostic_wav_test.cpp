// The diagnostic recording: a header byte for byte, then slot 13 mixed alone for 345 blocks.
#include "audio/diagnostic_wav.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "audio/kelvarin_audio.h"
#include "fixtures/error_of.h"
#include "fixtures/sound_builder.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::MixerRig;
using testing::errorOf;

// Each of the 345 blocks holds 256 frames of 4 bytes, two channels of 16 bits, which makes 353,280
// bytes or about two seconds at 44100 Hz.
constexpr std::size_t kDataBytes = 345 * 256 * 4;

// Characters above 127 may be negative as char; the conversion wraps them back to the byte values
// in the file.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    const std::string text = fixtures::readTextFile(path);
    return {text.begin(), text.end()};
}

TEST(DiagnosticWav, HeaderByteForByteThenSlot13MixedAloneLowByteFirst) {
    fixtures::TempRoot root;
    MixerRig rig;
    rig.fill(13, fixtures::sineSound(440.0f, 12000.0f, 30000, 1, 22050));
    rig.fill(5, fixtures::constantSound(9000.0f, 100000));
    // Left over from play: another voice, and a paused game. Neither reaches the recording.
    rig.audio.playSound(5, 1.0f, 0.5f);
    rig.audio.setGameplayPaused(true);
    const auto path = root.path() / "sfx-diagnostic.wav";
    rig.audio.writeDiagnosticWav(path);

    const auto bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 44 + kDataBytes);
    // The RIFF size counts what follows its own field, so it is the data size plus 36. The byte
    // rate is 44100 x 4 = 176400.
    const std::array<std::uint8_t, 44> header = {
        'R', 'I', 'F', 'F', 0x24, 0x64, 0x05, 0x00,  // 353,316
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
        0x44, 0xAC, 0x00, 0x00,  // 44100
        0x10, 0xB1, 0x02, 0x00,  // 176400
        4, 0, 16, 0, 'd', 'a', 't', 'a', 0x00, 0x64, 0x05, 0x00};  // 353,280
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    EXPECT_EQ(stereoWavHeader(kDataBytes), header);

    // The same voice mixed alone on a second engine, in one go.
    MixerRig alone;
    alone.fill(13, rig.mixer().slots[13]);
    alone.voices().push_back(MixerVoice{.sound = alone.mixer().slots[13], .volume = 0.24f});
    const auto expected = alone.render(345 * 256);
    // A silent reference would let an equally silent recording pass.
    ASSERT_NE(expected[1000], 0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto value = static_cast<std::uint16_t>(expected[i]);
        ASSERT_EQ(bytes[44 + 2 * i], value & 0xFF) << i;
        ASSERT_EQ(bytes[44 + 2 * i + 1], value >> 8) << i;
    }
    // Recording clears the pause and does not put it back.
    EXPECT_FALSE(rig.mixer().gameplayPaused);
}

// A missing sound is noticed before the file is opened, so nothing is left on disk. A table of 13
// slots ends at index 12 and must give the same error instead of being read past its end. The
// missing folder is not created.
TEST(DiagnosticWav, RefusesAnEmptySlotAndAPlaceItCannotWrite) {
    fixtures::TempRoot root;
    MixerRig rig;
    EXPECT_EQ(errorOf([&] { rig.audio.writeDiagnosticWav(root.path() / "a.wav"); }), "Missing diagnostic sound");
    EXPECT_FALSE(std::filesystem::exists(root.path() / "a.wav"));

    KelvarinAudio fewSlots{std::unique_ptr<plat::AudioDevice>{}};
    fewSlots.mixer->slots.resize(13);
    EXPECT_EQ(errorOf([&] { fewSlots.writeDiagnosticWav(root.path() / "b.wav"); }), "Missing diagnostic sound");

    rig.fill(13, fixtures::constantSound(1000.0f, 100));
    EXPECT_EQ(errorOf([&] { rig.audio.writeDiagnosticWav(root.path() / "no-such-folder" / "c.wav"); }),
              "Cannot write diagnostic WAV");
}

}  // namespace
}  // namespace morvath
