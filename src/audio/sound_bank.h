#pragma once
// The console's sound banks (SFX/PERMSFX.BIN and one bank per level): a table of entries and a
// block of ADPCM sample data. Every entry that holds a sound decodes into one shared Sound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/sound.h"

namespace morvath {

// The file: u32 count (1..128), u32 dataSize, count entries, then dataSize bytes of ADPCM blocks.
// Its size is exactly header, entries and data together.
struct SoundBankLayout {
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kCount = 0;
    static constexpr std::size_t kDataSize = 4;
    static constexpr std::uint32_t kMaxEntries = 128;
};

// One 56-byte entry. The bytes not named here hold the console's own voice parameters, which
// nothing here uses.
struct SoundBankEntryLayout {
    static constexpr std::size_t kSize = 56;
    static constexpr std::size_t kDataOffset = 8;  // from the start of the sample data
    static constexpr std::size_t kPitch = 20;      // 4096 plays at 44100 Hz
};

// One entry per bank entry, in order; an empty reference for an entry without a sound.
using SoundBank = std::vector<std::shared_ptr<const Sound>>;

// The playback rate of a console pitch: pitch x 44100 / 4096, rounded half away from zero, at
// least 1000 Hz (and at most the largest u32).
std::uint32_t sampleRateOfPitch(std::uint32_t pitch);

// Checks and decodes a whole bank file. Throws "Invalid PS1 sound bank header" (under 8 bytes),
// "Invalid PS1 sound bank layout" (a count outside 1..128, or a size that is not exactly the
// header's) and "Truncated PS1 sound bank".
SoundBank parseSoundBank(std::span<const std::uint8_t> bytes);

}  // namespace morvath
