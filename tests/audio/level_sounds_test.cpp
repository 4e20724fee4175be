// The level's sound slots: which bank and entry fills each slot, the counters, the errors, and
// the bank cache that makes a second load decode nothing.
#include <gtest/gtest.h>

#include "audio/kelvarin_audio.h"
#include "fixtures/error_of.h"
#include "fixtures/movie_writer.h"
#include "fixtures/sound_installation.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::BankEntry;
using fixtures::bankEntryOf;
using fixtures::SoundInstallation;
using fixtures::TempRoot;
using testing::errorOf;

// An engine without a device: loading needs no running stream.
struct Engine {
    KelvarinAudio audio{std::unique_ptr<plat::AudioDevice>{}};
    AudioMixer& mixer() { return *audio.mixer; }
    // at() throws on a slot number outside the table, so a table that is too short fails the test
    // instead of reading past its end. An empty slot compares equal to a default BankEntry.
    BankEntry slot(std::uint32_t s) { return bankEntryOf(mixer().slots.at(s)); }
};

// Permanent entries 0 to 40 keep their numbers as slots, and level entry i goes to slot 41 + i. So
// level entry 69 lands in slot 110, the last of 41 + 70 = 111.
TEST(LevelSounds, LevelAndPermanentBanksFillTheirSlots) {
    TempRoot root;
    SoundInstallation(root).permanentBank().levelBank("111").write();
    Engine e;
    e.audio.loadLevelSounds(root.path(), "111", -1, false, false);
    // The size is asserted, not just expected, because every slot read below depends on it.
    ASSERT_EQ(e.audio.soundSlotCount(), 111u);
    for (std::uint32_t i = 0; i < 41; ++i) EXPECT_EQ(e.slot(i), (BankEntry{0, static_cast<int>(i)})) << i;
    for (std::uint32_t i = 0; i < 70; ++i) EXPECT_EQ(e.slot(41 + i), (BankEntry{111, static_cast<int>(i)})) << i;
    EXPECT_EQ(e.audio.permanentSoundCount(), 41);
    EXPECT_EQ(e.audio.weaponSoundCount(), 16);
    EXPECT_EQ(e.audio.levelSoundCount(), 70);
    // The tracker sounds are the same objects as slots 21 and 22, not copies.
    EXPECT_EQ(e.mixer().trackerClick, e.mixer().slots[21]);
    EXPECT_EQ(e.mixer().trackerPing, e.mixer().slots[22]);
    EXPECT_EQ(e.mixer().statusPath, root.path() / "decompilation/reports/audio_device_status.json");
}

// Each counter drops by the empty entries in its own range: 41 - 3 = 38 permanent and 70 - 2 = 68
// level sounds. The weapon count falls only from 16 to 14, so just two of the three emptied
// permanent entries count as weapon sounds.
TEST(LevelSounds, CountersLeaveOutEmptyEntries) {
    TempRoot root;
    SoundInstallation(root).permanentBank({5, 20, 30}).levelBank("111", {0, 69}).write();
    Engine e;
    e.audio.loadLevelSounds(root.path(), "111", -1, false, false);
    EXPECT_EQ(e.audio.permanentSoundCount(), 38);
    EXPECT_EQ(e.audio.weaponSoundCount(), 14);
    EXPECT_EQ(e.audio.levelSoundCount(), 68);
    EXPECT_FALSE(e.audio.hasSound(5));
    // Slot 41 is level entry 0, which was installed empty.
    EXPECT_FALSE(e.audio.hasSound(41));
}

// A creature entry uses the same offset as a level entry: slot 45 takes entry 4 and slot 81 takes
// entry 40. Bank 161 is asked first and 321 only fills what it lacks; between them nothing is left
// for 351.
TEST(LevelSounds, WithoutALevelBankTheCreatureBanksFill45To81) {
    TempRoot root;
    // 161 lacks entries 10..12, which 321 then gives.
    SoundInstallation(root).permanentBank().levelBank("161", {10, 11, 12}).levelBank("321").levelBank("351").write();
    Engine e;
    e.audio.loadLevelSounds(root.path(), "999", -1, false, false);
    // Slots 41 to 44 and 82 to 110 stay empty even though the creature banks hold entries for
    // those offsets, because the fill is limited to its own range.
    for (std::uint32_t s = 41; s <= 44; ++s) EXPECT_EQ(e.slot(s), BankEntry{}) << s;
    for (std::uint32_t s = 45; s <= 81; ++s) {
        const int entry = static_cast<int>(s - 41);
        const int tag = (entry >= 10 && entry <= 12) ? 321 : 161;
        EXPECT_EQ(e.slot(s), (BankEntry{tag, entry})) << s;
    }
    for (std::uint32_t s = 82; s <= 110; ++s) EXPECT_EQ(e.slot(s), BankEntry{}) << s;
    // Slots 45 to 81 are 37 slots, and here creature sounds count as level sounds.
    EXPECT_EQ(e.audio.levelSoundCount(), 37);
}

// The three holes are slots 43, 48 and 91. Only 48 lies within 45 to 81, so only that one is
// filled.
TEST(LevelSounds, CreatureBanksOnlyFillGapsOfTheLevelBank) {
    TempRoot root;
    SoundInstallation(root).permanentBank().levelBank("222", {2, 7, 50}).creatureBanks().write();
    Engine e;
    e.audio.loadLevelSounds(root.path(), "222", -1, false, false);
    EXPECT_EQ(e.slot(43), BankEntry{}) << "entry 2 lies before the creature range";
    EXPECT_EQ(e.slot(48), (BankEntry{161, 7}));
    EXPECT_EQ(e.slot(91), BankEntry{}) << "entry 50 lies after it";
    // Bank 161 has an entry 8 too, but an occupied slot keeps the level's own sound.
    EXPECT_EQ(e.slot(49), (BankEntry{222, 8}));
    // The level bank gives 70 - 3 = 67 sounds, and the one filled gap adds 1.
    EXPECT_EQ(e.audio.levelSoundCount(), 67 + 1);
}

// The last argument switches on this special case. Slot 101 is level entry 60 (41 + 60), and bank
// 113 replaces it although bank 111 already filled it.
TEST(LevelSounds, QueensRevengeTakesLevel113Entry60IntoSlot101) {
    TempRoot root;
    SoundInstallation(root).permanentBank().levelBank("111").levelBank("113").write();
    Engine e;
    e.audio.loadLevelSounds(root.path(), "111", -1, false, true);
    EXPECT_EQ(e.slot(101), (BankEntry{113, 60}));
    EXPECT_EQ(e.audio.levelSoundCount(), 70) << "the special case is not counted";
    // Loading again on the same engine without the flag must bring back bank 111's sound, so the
    // replacement may not leak into the cached bank.
    e.audio.loadLevelSounds(root.path(), "111", -1, false, false);
    EXPECT_EQ(e.slot(101), (BankEntry{111, 60}));

    // An empty entry 60 empties the slot; a bank of another size is passed over. (Fresh engines:
    // the cache knows banks by their path text for the whole run.)
    TempRoot other;
    // Unlike the gap fills, this replacement also copies emptiness: slot 101 loses the sound that
    // bank 111 had put there.
    SoundInstallation(other).permanentBank().levelBank("111").levelBank("113", {60}).write();
    Engine g;
    g.audio.loadLevelSounds(other.path(), "111", -1, false, true);
    EXPECT_EQ(g.slot(101), BankEntry{});
    TempRoot odd;
    // With 69 entries instead of 70, bank 113 is skipped without an error and slot 101 keeps the
    // sound from bank 111.
    SoundInstallation(odd).permanentBank().levelBank("111").levelBank("113", {}, 69).write();
    Engine f;
    f.audio.loadLevelSounds(odd.path(), "111", -1, false, true);
    EXPECT_EQ(f.slot(101), (BankEntry{111, 60}));
}

// With the offset of 41, slot 63 is entry 22, slot 67 is entry 26 and slot 70 is entry 29. The
// second case empties entry 22, which turns the fill off, so slot 67 stays empty while slot 70
// keeps the level's own sound.
TEST(LevelSounds, Level111FillsEmpty67To73WhenSlot63HoldsASound) {
    const struct {
        const char* name;
        std::set<std::uint32_t> levelEmpty;
        BankEntry slot67;
        BankEntry slot70;
    } cases[] = {
        {"gaps_filled", {26, 29}, {111, 26}, {111, 29}},
        {"slot_63_empty_no_fill", {22, 26}, {}, {222, 29}},
    };
    for (const auto& c : cases) {
        TempRoot root;
        // No creature banks are installed, because slots 67 to 73 lie inside their range and they
        // could fill the same gaps.
        SoundInstallation(root).permanentBank().levelBank("222", c.levelEmpty).levelBank("111").write();
        Engine e;
        e.audio.loadLevelSounds(root.path(), "222", -1, false, false);
        EXPECT_EQ(e.slot(67), c.slot67) << c.name;
        EXPECT_EQ(e.slot(70), c.slot70) << c.name;
        // Sounds borrowed from bank 111 are not counted: both cases empty two entries and expect
        // 68, even where both gaps were filled.
        EXPECT_EQ(e.audio.levelSoundCount(), static_cast<int>(70 - c.levelEmpty.size())) << c.name;
    }
}

// A permanent, level or creature bank of the wrong size stops the load, each with its own message.
// The creature case has a complete level bank, so creature banks are checked even when there is no
// gap to fill. Bank 111 of the wrong size is tolerated when it only serves as a helper for another
// level.
TEST(LevelSounds, BrokenBanksNameTheirFault) {
    const struct {
        const char* name;
        void (*install)(SoundInstallation&);
        const char* error;
    } cases[] = {
        {"no_permanent_bank", [](SoundInstallation& s) { s.levelBank("111"); }, "Missing or invalid PS1 permanent sound bank"},
        {"permanent_bank_of_40", [](SoundInstallation& s) { s.permanentBank({}, 40); },
         "Missing or invalid PS1 permanent sound bank"},
        {"level_bank_of_69", [](SoundInstallation& s) { s.permanentBank().levelBank("111", {}, 69); },
         "Invalid PS1 level sound bank"},
        {"creature_bank_of_71", [](SoundInstallation& s) { s.permanentBank().levelBank("111").levelBank("321", {}, 71); },
         "Invalid PS1 Survival sound bank"},
        {"level_111_of_69_is_ignored", [](SoundInstallation& s) { s.permanentBank().levelBank("222").levelBank("111", {}, 69); },
         "(no error)"},
    };
    for (const auto& c : cases) {
        TempRoot root;
        SoundInstallation install(root);
        c.install(install);
        install.write();
        Engine e;
        // The level is picked by the case's name: only a name containing "111_of" loads level 222,
        // so that bank 111 is the helper and not the level's own bank. Renaming that case changes
        // what it tests.
        const std::string level = std::string(c.name).find("111_of") != std::string::npos ? "222" : "111";
        EXPECT_EQ(errorOf([&] { e.audio.loadLevelSounds(root.path(), level, -1, false, false); }), c.error) << c.name;
    }

    TempRoot root;
    SoundInstallation(root).permanentBank().write();
    // This comes after write() so that the twelve zero bytes replace the good bank. A file that
    // cannot be read as a bank gives a layout error, not the error for a missing bank or a wrong
    // entry count.
    root.write("GameData/PS1/CD/SFX/PERMSFX.BIN", fixtures::Bytes(12, 0));
    Engine e;
    EXPECT_EQ(errorOf([&] { e.audio.loadLevelSounds(root.path(), "111", -1, false, false); }),
              "Invalid PS1 sound bank layout");
}

TEST(LevelSounds, ASecondLoadDecodesNothingAndSharesTheSounds) {
    TempRoot root;
    SoundInstallation(root).permanentBank().levelBank("111").creatureBanks().write();
    Engine e;
    e.audio.loadLevelSounds(root.path(), "111", -1, false, false);
    // The copy keeps the first sounds alive, so an equal pointer after the second load cannot be a
    // new sound at a reused address.
    const auto first = e.mixer().slots;

    // Every bank file is broken now: only the cache can give the second load its sounds.
    for (const char* bank : {"SFX/PERMSFX.BIN", "SFX/L111.BIN", "SFX/L161.BIN", "SFX/L321.BIN", "SFX/L351.BIN"})
        root.write(std::filesystem::path("GameData/PS1/CD") / bank, fixtures::Bytes(9, 0xFF));
    e.audio.loadLevelSounds(root.path(), "111", -1, false, false);
    ASSERT_EQ(e.mixer().slots.size(), first.size());
    for (std::size_t s = 0; s < first.size(); ++s) EXPECT_EQ(e.mixer().slots[s], first[s]) << s;  // same objects
}

TEST(LevelSounds, AMissingBankIsRememberedAsMissing) {
    TempRoot root;
    SoundInstallation(root).permanentBank().write();
    Engine e;
    // Asking for a file that does not exist gives an empty bank and no error, and that answer is
    // cached.
    const auto& bank = e.mixer().loadBank(root.path(), "SFX/LATER.BIN");
    EXPECT_TRUE(bank.empty());
    // A full bank now exists at the path, yet the second request must still give the remembered
    // empty one.
    root.write("GameData/PS1/CD/SFX/LATER.BIN", fixtures::taggedBank(70, 5));
    EXPECT_TRUE(e.mixer().loadBank(root.path(), "SFX/LATER.BIN").empty());
}

TEST(LevelSounds, LoadingStopsEveryVoiceAndLoadsTheTrack) {
    TempRoot root;
    SoundInstallation(root).permanentBank().levelBank("111").musicTrack(5).write();
    const auto movie = fixtures::writeMovie(root, "INTRO", {}, 10);
    Engine e;
    e.audio.loadLevelSounds(root.path(), "111", -1, false, false);
    // A movie voice, an effect voice and a running quiet counter are set up so that the next load
    // has one of each to clear.
    e.audio.playMovieAudio(movie.pcm);
    e.mixer().voices.push_back(MixerVoice{.sound = e.mixer().slots[3], .volume = 0.24f});
    e.mixer().trackerQuietFrames = 99;

    // The load removes the old voices before it starts track 5, so the music voice is the only one
    // left, and it resets the quiet counter to 0.
    e.audio.loadLevelSounds(root.path(), "111", 5, false, false);
    EXPECT_EQ(e.audio.musicTrack(), 5);
    EXPECT_TRUE(e.audio.hasMusic());
    ASSERT_EQ(e.mixer().voices.size(), 1u) << "only the new music voice";
    EXPECT_EQ(e.mixer().voices[0].sound, e.mixer().music);
    EXPECT_EQ(e.mixer().trackerQuietFrames, 0u);
}

}  // namespace
}  // namespace morvath
