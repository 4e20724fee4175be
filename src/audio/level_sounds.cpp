// The level's sound slots: the permanent bank, the level's bank, the Survival creature banks in
// the gaps, and the two special cases; the banks they come from are decoded once per run.
#include <array>
#include <stdexcept>
#include <system_error>

#include "audio/kelvarin_audio.h"
#include "core/asset_file.h"
#include "world/assets/level_tables.h"

namespace morvath {

namespace {

constexpr const char* kPermanentBank = "SFX/PERMSFX.BIN";
constexpr std::size_t kPermanentSounds = 41;
constexpr std::size_t kLevelSounds = 70;
// Entry i of a level bank belongs in slot 41 + i, so the 70 entries end at slot 110, the last of
// the 111.
constexpr std::uint32_t kFirstLevelSlot = 41;
constexpr std::uint32_t kFirstWeaponSlot = 5;
constexpr std::uint32_t kLastWeaponSlot = 20;

// Levels whose banks hold the Survival creatures' sounds: entries 4..40 fill the level's gaps.
constexpr std::array<const char*, 3> kCreatureBankLevels{"161", "321", "351"};
constexpr std::uint32_t kFirstCreatureEntry = 4;
constexpr std::uint32_t kLastCreatureEntry = 40;

// The Queen's revenge arena takes one sound of level 113's bank into slot 101.
constexpr const char* kQueenBankLevel = "113";
constexpr std::uint32_t kQueenEntry = 60;
constexpr std::uint32_t kQueenSlot = 101;

// A level bank with a sound in slot 63 takes level 111's entries 26..32 into its empty 67..73.
constexpr const char* kDoorBankLevel = "111";
constexpr std::uint32_t kDoorMarkerSlot = 63;
constexpr std::uint32_t kFirstDoorEntry = 26;
constexpr std::uint32_t kLastDoorEntry = 32;

std::filesystem::path discFolder(const std::filesystem::path& root) { return root / "GameData" / "PS1" / "CD"; }

}  // namespace

// The cache key is bankPath alone, without root. A read or parse that throws stores nothing, so
// the next call tries again. The returned reference points into the map, and later insertions
// leave it valid.
const SoundBank& AudioMixer::loadBank(const std::filesystem::path& root, const std::string& bankPath) {
    if (const auto cached = bankCache.find(bankPath); cached != bankCache.end()) return cached->second;
    const auto path = discFolder(root) / bankPath;
    std::error_code error;
    // A failed existence query counts as a missing file; operator[] then stores the empty bank,
    // which callers detect by its size.
    if (!std::filesystem::exists(path, error)) return bankCache[bankPath];
    SoundBank bank = parseSoundBank(readAssetFile(path));
    return bankCache.emplace(bankPath, std::move(bank)).first->second;
}

// The mutex is held to the end, so no play request sees half-filled slots. The order decides which
// sound wins: the level's bank comes first, creature sounds fill only what it left empty, and the
// special cases work on the result.
void KelvarinAudio::loadLevelSounds(const std::filesystem::path& root, const std::string& levelCode,
                                    std::int32_t musicTrack, bool /*unused*/, bool queensRevenge) {
    AudioMixer& m = *mixer;
    std::lock_guard lock(m.mutex);
    // Set before anything that reads a bank can throw, so the device status has a path even after
    // a failed load.
    m.statusPath = root / "decompilation" / "reports" / "audio_device_status.json";

    // Clearing before the resize below is what empties the slots; resize alone would keep the
    // previous level's sounds.
    m.slots.clear();
    m.voices.clear();
    m.music.reset();
    m.trackerQuietFrames = 0;
    m.auditCounter = 0;
    m.permanentSoundCount = 0;
    m.weaponSoundCount = 0;
    m.levelSoundCount = 0;
    m.slots.resize(AudioMixer::kSlotCount);

    const SoundBank& permanent = m.loadBank(root, kPermanentBank);
    // A missing file ends here too, since loadBank answers it with an empty bank.
    if (permanent.size() != kPermanentSounds) throw std::runtime_error("Missing or invalid PS1 permanent sound bank");
    for (std::uint32_t i = 0; i < kPermanentSounds; ++i) {
        m.slots[i] = permanent[i];
        if (!permanent[i]) continue;
        ++m.permanentSoundCount;
        if (i >= kFirstWeaponSlot && i <= kLastWeaponSlot) ++m.weaponSoundCount;
    }

    const std::string levelBank = levelSoundBankPath(root, levelCode);
    if (!levelBank.empty()) {
        const SoundBank& bank = m.loadBank(root, levelBank);
        if (bank.size() != kLevelSounds) throw std::runtime_error("Invalid PS1 level sound bank");
        for (std::uint32_t i = 0; i < kLevelSounds; ++i) {
            m.slots[kFirstLevelSlot + i] = bank[i];
            if (bank[i]) ++m.levelSoundCount;
        }
    }

    for (const char* level : kCreatureBankLevels) {
        const std::string path = levelSoundBankPath(root, level);
        if (path.empty()) continue;
        const SoundBank& bank = m.loadBank(root, path);
        if (bank.size() != kLevelSounds) throw std::runtime_error("Invalid PS1 Survival sound bank");
        for (std::uint32_t i = kFirstCreatureEntry; i <= kLastCreatureEntry; ++i) {
            auto& slot = m.slots[kFirstLevelSlot + i];
            // Earlier banks win: once entry 4 of 161 fills slot 45, entry 4 of 321 and 351 is
            // skipped.
            if (slot || !bank[i]) continue;
            slot = bank[i];
            ++m.levelSoundCount;
        }
    }

    if (queensRevenge) {
        const std::string path = levelSoundBankPath(root, kQueenBankLevel);
        if (!path.empty()) {
            const SoundBank& bank = m.loadBank(root, path);
            // Overwrites slot 101 even when the entry is empty, and passes over a bank of another
            // size instead of throwing. levelSoundCount stays as it was.
            if (bank.size() == kLevelSounds) m.slots[kQueenSlot] = bank[kQueenEntry];
        }
    }

    // The creature fill has already run, so slot 63 may also hold entry 22 of a creature bank (41
    // + 22).
    if (!levelBank.empty() && m.slots[kDoorMarkerSlot]) {
        const std::string path = levelSoundBankPath(root, kDoorBankLevel);
        if (!path.empty()) {
            const SoundBank& bank = m.loadBank(root, path);
            if (bank.size() == kLevelSounds)
                for (std::uint32_t i = kFirstDoorEntry; i <= kLastDoorEntry; ++i)
                    if (!m.slots[kFirstLevelSlot + i]) m.slots[kFirstLevelSlot + i] = bank[i];
        }
    }

    m.trackerClick = m.slots[AudioMixer::kTrackerClickSlot];
    m.trackerPing = m.slots[AudioMixer::kTrackerPingSlot];
    // Needs the mutex still held. When it throws, the slots and both tracker tones are already in
    // place.
    m.loadMusic(root, levelCode, musicTrack);
}

}  // namespace morvath
