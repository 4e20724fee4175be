/*
 * Checks the 64-bit fingerprint that tells whether two installations hold the same program and
 * game data. Each test builds a small installation in a temporary folder, puts a runtime and a
 * Scene on it, and compares the result with a content hash worked out separately over the same
 * bytes. The inputs are folded in one fixed order: program, disc executable, levels, then each
 * arena's level.txt and map. The runtime keeps its first successful result, so a test that changes
 * a file or the level list must do so before the first call or use a new runtime.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "fixtures/arena_folder.h"
#include "fixtures/error_of.h"
#include "fixtures/file_contents.h"
#include "fixtures/temp_root.h"
#include "platform/net/fake_channel.h"
#include "platform/system/clock.h"
#include "platform/system/fake_child_process.h"
#include "scene/content_hash.h"

namespace morvath::coop {
namespace {

using morvath::testing::errorOf;
namespace fs = std::filesystem;

// Byte 5 is the H of the arena's name, just after "name="; a test below flips it, so a change to
// this text can move what that case touches.
constexpr const char* kArenaText = "name=Hive\nsize=12,9\nstart=2,3\ndoor=5,0,0,1,5:1\n";

// The files the fingerprint reads, small and each different: the game program, the disc
// executable, two installed levels and three Survival arenas with their maps.
struct Installation {
    fixtures::TempRoot root;
    fs::path program;

    Installation() {
        program = root.writeText("bin/kelvarin", "the game program");
        root.writeText("GameData/PS1/CD/QRZT_408.15", "the disc executable");
        // Level 121 is written before level 111 although the fingerprint takes 111 first, so the
        // order of creation does not match the order expected.
        root.writeText("GameData/PS1/CD/SECT12/L121LEV.MAP", "level 121");
        root.writeText("GameData/PS1/CD/SECT11/L111LEV.MAP", "level 111");
        for (const char* name : {"SURVIVAL", "SURVIVAL2", "SURVIVAL3"}) {
            fixtures::writeArenaFolder(root, fs::path("GameData") / name, kArenaText, {"L901LEV.MAP"});
            // Written after the arena folder is made, so that this text is what the map holds and
            // the three maps differ.
            root.writeText(fs::path("GameData") / name / "L901LEV.MAP", std::string("map of ") + name);
        }
    }
    fs::path path(const fs::path& relative) const { return root.path() / relative; }
};

// A runtime around a Scene on the installation, as the game program makes it.
struct Checker {
    // The runtime is the last member, so the Scene, channels, launcher and clock it is given
    // already exist when it is built and outlive it. The Scene's root is set only in the body,
    // which is early enough because the files are read when the fingerprint is asked for. The
    // installation must still exist at that time.
    explicit Checker(const Installation& installation) : runtime(scene, {{&channels, &launcher, &clock, "none"}, installation.program}) {
        scene.root = installation.root.path();
    }
    Scene scene;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock;
    KelvarinCoopRuntime runtime;
};

// A new Checker for each call means that no cached value is returned: the files are read as they
// are now.
std::uint64_t fingerprintOf(const Installation& installation) { return Checker(installation).runtime.buildFingerprint(); }

// Reads the whole file before truncating it, then changes one bit, so the length stays the same:
// 'g' becomes 'G'. An offset past the end throws from at() instead of leaving the file unchanged
// unnoticed.
void flipByte(const fs::path& file, std::size_t at) {
    std::string bytes = fixtures::fileText(file);
    bytes.at(at) ^= 0x20;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(CoopFingerprint, IsTheContentHashOfEveryInputFileInOrder) {
    const Installation installation;
    // The expected value hashes all files as one unbroken stream, so no name, length or separator
    // may enter the fingerprint between them.
    std::vector<std::uint8_t> stream;
    for (const fs::path& file : {installation.program, installation.path("GameData/PS1/CD/QRZT_408.15"),
                                 installation.path("GameData/PS1/CD/SECT11/L111LEV.MAP"),
                                 installation.path("GameData/PS1/CD/SECT12/L121LEV.MAP"),
                                 installation.path("GameData/SURVIVAL/level.txt"),
                                 installation.path("GameData/SURVIVAL/L901LEV.MAP"),
                                 installation.path("GameData/SURVIVAL2/level.txt"),
                                 installation.path("GameData/SURVIVAL2/L901LEV.MAP"),
                                 installation.path("GameData/SURVIVAL3/level.txt"),
                                 installation.path("GameData/SURVIVAL3/L901LEV.MAP")}) {
        const std::string bytes = fixtures::fileText(file);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    Checker checker(installation);
    EXPECT_EQ(checker.runtime.buildFingerprint(), contentHash64(stream))
        << "before the Scene's first load its level list is searched the same way";
    EXPECT_EQ(checker.runtime.fingerprint, contentHash64(stream));

    // Once the Scene has listed its levels, the fingerprint follows that list.
    Checker listed(installation);
    // The list must be set before the first call, since a cached result would hide it. It names
    // the same two levels in the same order as the search finds them, hence the same hash.
    listed.scene.installedLevels = {installation.path("GameData/PS1/CD/SECT11/L111LEV.MAP"),
                                    installation.path("GameData/PS1/CD/SECT12/L121LEV.MAP")};
    EXPECT_EQ(listed.runtime.buildFingerprint(), contentHash64(stream));
}

TEST(CoopFingerprint, EqualInstallationsAgreeAndOneChangedByteInAnyInputDisagrees) {
    const Installation first, second;
    const std::uint64_t reference = fingerprintOf(first);
    // Zero is what the field holds while nothing is computed, so a real result has to differ from
    // it.
    EXPECT_NE(reference, 0u);
    EXPECT_EQ(fingerprintOf(second), reference) << "the folder's place is not hashed";

    const struct Case {
        const char* name;
        const char* file;  // under the root; empty: the program
        std::size_t at;
    } cases[] = {
        {"the program", "", 4},
        {"the disc executable", "GameData/PS1/CD/QRZT_408.15", 0},
        {"the first installed level", "GameData/PS1/CD/SECT11/L111LEV.MAP", 8},
        {"the last installed level", "GameData/PS1/CD/SECT12/L121LEV.MAP", 0},
        {"an arena's level.txt", "GameData/SURVIVAL2/level.txt", 5},  // the arena's name
        {"an arena's map", "GameData/SURVIVAL3/L901LEV.MAP", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an undamaged installation; otherwise an earlier change would make
        // every later case pass.
        const Installation changed;
        // Offset 4 in the program is the g of "game"; offset 8 in level 111 is its last byte, so a
        // hash that stopped short of the end would be noticed.
        flipByte(*c.file ? changed.path(c.file) : changed.program, c.at);
        EXPECT_NE(fingerprintOf(changed), reference);
    }
}

TEST(CoopFingerprint, AMissingOrUnreadableInputIsAnErrorAndNothingIsCached) {
    const struct Case {
        const char* name;
        void (*damage)(const Installation&, Scene&);
        const char* error;
    } cases[] = {
        {"no level.txt in an arena",
         [](const Installation& i, Scene&) { fs::remove(i.path("GameData/SURVIVAL2/level.txt")); },
         "Co-op Survival arena is missing"},
        {"an arena without a map",
         [](const Installation& i, Scene&) { fs::remove(i.path("GameData/SURVIVAL3/L901LEV.MAP")); },
         "Co-op Survival arena is missing"},
        {"no arena folder", [](const Installation& i, Scene&) { fs::remove_all(i.path("GameData/SURVIVAL")); },
         "Co-op Survival arena is missing"},
        {"no program file", [](const Installation& i, Scene&) { fs::remove(i.program); },
         "Co-op build/data check could not read installed file"},
        {"no disc executable", [](const Installation& i, Scene&) { fs::remove(i.path("GameData/PS1/CD/QRZT_408.15")); },
         "Co-op build/data check could not read installed file"},
        {"a listed level that went away",
         [](const Installation& i, Scene& s) {
             // L112LEV.MAP is never created: a level named in the list has to be readable, and is
             // not skipped when it is absent.
             s.installedLevels = {i.path("GameData/PS1/CD/SECT11/L111LEV.MAP"), i.path("GameData/PS1/CD/SECT11/L112LEV.MAP")};
         },
         "Co-op build/data check could not read installed file"},
        {"a listed level that cannot be read",
         [](const Installation& i, Scene& s) {
             const fs::path level = i.path("GameData/PS1/CD/SECT11/L111LEV.MAP");
             s.installedLevels = {level};
             fs::remove(level);
             // A directory under the level's name still exists as a path, so this case reaches the
             // failure of the read and not that of a missing file.
             fs::create_directory(level);  // opens, but reads fail
         },
         "Co-op build/data check could not read installed file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Installation installation;
        Checker checker(installation);
        // The damage comes after the runtime is built but before its first fingerprint, and it may
        // change the Scene's level list as well as the files.
        c.damage(installation, checker.scene);
        EXPECT_EQ(errorOf([&] { checker.runtime.buildFingerprint(); }), c.error);
        EXPECT_EQ(checker.runtime.fingerprint, 0u) << "no partial result is kept";
    }
}

TEST(CoopFingerprint, IsComputedOncePerRuntime) {
    const Installation installation;
    Checker checker(installation);
    const std::uint64_t first = checker.runtime.buildFingerprint();
    flipByte(installation.path("GameData/PS1/CD/QRZT_408.15"), 0);
    EXPECT_EQ(checker.runtime.buildFingerprint(), first) << "every later hello uses the cached value";
    // A new runtime sees the flipped byte, which proves that the equal value above came from the
    // cache and not from a change that went unnoticed.
    EXPECT_NE(fingerprintOf(installation), first);
}

TEST(CoopFingerprint, AFileIsFoldedInWholeAcrossBlocksAndAnEmptyOneChangesNothing) {
    const fixtures::TempRoot root;
    // 131077 bytes: two full blocks of 65536 and a tail of five, so both the step from block to
    // block and a short last read are covered.
    std::vector<std::uint8_t> bytes(2 * 65536 + 5);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const fs::path big = root.write("big.bin", bytes);
    const fs::path exact = root.write("exact.bin", std::span(bytes).first(65536));
    const fs::path empty = root.writeText("empty.bin", "");
    EXPECT_EQ(hashInstalledFile(kContentHashBasis, big), contentHash64(bytes));
    // The first argument is the hash so far. Passing one file's result to the next gives the hash
    // of their joined bytes, which is what the stream comparison above relies on. This file ends
    // exactly on a block boundary, so the read after it finds nothing.
    EXPECT_EQ(hashInstalledFile(12345, exact), contentHash64(std::span(bytes).first(65536), 12345));
    EXPECT_EQ(hashInstalledFile(12345, empty), 12345u);
}

}  // namespace
}  // namespace morvath::coop
