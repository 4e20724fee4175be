/*
 * Turns a bank file into a list of shared sounds. The header's count and data size are checked
 * against the real file length first, since the later offsets are built from them. Each entry then
 * supplies a data offset for the ADPCM decoder and a pitch that becomes the sound's sample rate.
 */
#include "audio/sound_bank.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "audio/spu_adpcm.h"
#include "core/little_endian.h"

namespace morvath {

namespace {

constexpr std::uint32_t kPitchOfOutputRate = 4096;
constexpr double kOutputRate = 44100.0;
constexpr std::uint32_t kLowestRate = 1000;

// A view of one entry of the table.
class SoundBankEntryView {
public:
    SoundBankEntryView(std::span<const std::uint8_t> file, std::size_t index) {
        const std::size_t start = SoundBankLayout::kHeaderSize + index * SoundBankEntryLayout::kSize;
        if (start + SoundBankEntryLayout::kSize > file.size()) throw std::runtime_error("Truncated PS1 sound bank");
        entry_ = file.subspan(start, SoundBankEntryLayout::kSize);
    }
    std::uint32_t dataOffset() const { return le::u32(entry_.data() + SoundBankEntryLayout::kDataOffset); }
    std::uint32_t pitch() const { return le::u32(entry_.data() + SoundBankEntryLayout::kPitch); }

private:
    std::span<const std::uint8_t> entry_;
};

}  // namespace

// A pitch of 2048 gives 22050 Hz; a pitch of 2 gives about 22 Hz and is raised to 1000. Both
// limits are applied before the cast, because converting an out-of-range double to an integer is
// undefined.
std::uint32_t sampleRateOfPitch(std::uint32_t pitch) {
    const double rate = std::round(pitch * kOutputRate * (1.0 / kPitchOfOutputRate));
    if (rate <= kLowestRate) return kLowestRate;
    // A pitch near the top of its range would give a rate beyond 32 bits.
    if (rate >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rate);
}

SoundBank parseSoundBank(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < SoundBankLayout::kHeaderSize) throw std::runtime_error("Invalid PS1 sound bank header");
    const std::uint32_t count = le::u32(bytes.data() + SoundBankLayout::kCount);
    const std::uint32_t dataSize = le::u32(bytes.data() + SoundBankLayout::kDataSize);
    // The 64-bit product keeps a huge dataSize from wrapping the sum. Two entries and 32 data
    // bytes need exactly 8 + 112 + 32 = 152 bytes.
    if (count < 1 || count > SoundBankLayout::kMaxEntries ||
        bytes.size() != SoundBankLayout::kHeaderSize + std::uint64_t{count} * SoundBankEntryLayout::kSize + dataSize)
        throw std::runtime_error("Invalid PS1 sound bank layout");
    const std::size_t dataStart = SoundBankLayout::kHeaderSize + std::size_t{count} * SoundBankEntryLayout::kSize;

    SoundBank bank(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const SoundBankEntryView entry(bytes, i);
        // A skipped entry stays null in its place, so later sounds keep their index in the bank.
        if (entry.dataOffset() >= dataSize || entry.pitch() <= 1) continue;
        // The decoder gets the whole file, so the entry's offset is rebased from the sample block
        // to the file's start.
        auto samples = decodeSpuAdpcm(bytes, dataStart + entry.dataOffset());
        if (samples.empty()) continue;
        auto sound = std::make_shared<Sound>();
        sound->samples = std::move(samples);
        sound->sampleRate = sampleRateOfPitch(entry.pitch());
        sound->channels = 1;
        bank[i] = std::move(sound);
    }
    return bank;
}

}  // namespace morvath
