/*
 * Checks how menu settings become text, come back from text and are kept in a file. The text is a
 * series of keys and values, read onto settings that already hold defaults, so a key that is
 * absent or refused leaves its setting alone. The first tests go through the reading rules and the
 * exact written form, and a seeded random test then ties the two directions together. The rest
 * work on real folders: saving replaces the file as a whole, a failed save keeps the old one, and
 * a file that could not be read is not overwritten.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/error_of.h"
#include "fixtures/file_contents.h"
#include "fixtures/read_only_folder.h"
#include "fixtures/temp_root.h"
#include "fixtures/unreadable_entry.h"
#include "frontend/settings_file.h"

namespace morvath {
namespace {

// Defaults with `change` applied: the expected result of a read.
MenuSettings defaultsWith(const std::function<void(MenuSettings&)>& change) {
    MenuSettings s;
    change(s);
    return s;
}

// Starts from new settings on each call. Tests compare the complete struct, so a pair that changes
// a setting other than its own is noticed as well.
MenuSettings readOntoDefaults(std::string_view text) {
    MenuSettings s;
    readSettings(text, s);
    return s;
}

using fixtures::fileText;
using fixtures::folderEntries;

// Settings far from the defaults, every one inside its accepted range.
MenuSettings unusualSettings() {
    // Each value also differs from its default, so a setting that is lost in writing or reading
    // cannot pass by falling back to the same number.
    MenuSettings s;
    s.difficulty = 0;
    s.sensitivity = 9;
    s.sfx = 35;
    s.music = 0;
    s.display_mode = 2;
    s.invert = true;
    s.resolution = 7;
    s.sway = true;
    s.quality = 1;
    s.renderer = 3;
    s.fov = 104;
    s.aspect = 4;
    s.performanceDisplay = true;
    s.headphoneAudio = true;
    s.textureFiltering = 1;
    s.msaa = 4;
    s.fps = 144;
    s.vsync = true;
    s.controller = false;
    s.padSensitivity = 8;
    s.padDeadzone = 33;
    s.padInvert = true;
    // Differs from padSensitivity on purpose, because reading that key sets both axes.
    s.padSensitivityY = 2;
    s.padVibration = 0;
    s.padBindings = {0, 1, 3, 4, 5, 8, 13, 14, 25};
    s.keyBindings = {38, 40, 37, 39, 17, 70, 9, 77, 84, 160, 1};
    s.monitorDevice = "\\\\?\\DISPLAY#DEL40B6#5&2a4f8d4&0&UID4357";
    return s;
}

TEST(SettingsFile, DefaultsHoldWithoutAFile) {
    fixtures::TempRoot root;
    MenuSettings s;
    loadSettings(s, settingsPath(root.path()));
    EXPECT_EQ(s, MenuSettings{});
    EXPECT_EQ(s.difficulty, 1u);
    EXPECT_EQ(s.sensitivity, 3u);
    EXPECT_EQ(s.sfx, 100u);
    EXPECT_EQ(s.music, 100u);
    EXPECT_EQ(s.display_mode, 0u);
    EXPECT_EQ(s.resolution, 0u);
    EXPECT_EQ(s.fov, 70u);
    EXPECT_EQ(s.fps, 60u);
    EXPECT_TRUE(s.controller);
    EXPECT_EQ(s.padSensitivity, 3u);
    EXPECT_EQ(s.padSensitivityY, 3u);
    EXPECT_EQ(s.padDeadzone, 18u);
    EXPECT_EQ(s.padVibration, 70u);
    // Position and file key part ways after the sixth entry: there is no key6, so index 6, holding
    // 81, is written as key7 and index 10 as key11.
    EXPECT_EQ(s.keyBindings, (std::array<std::uint32_t, 11>{87, 83, 65, 68, 32, 69, 81, 66, 82, 16, 2}));
    EXPECT_EQ(s.padBindings, (std::array<std::uint32_t, 9>{33, 32, 2, 10, 9, 7, 11, 12, 6}));
    EXPECT_EQ(s.monitorDevice, "");

    // This has to be the place that settingsPath names, or the load would find no file and the
    // check would pass without having read an empty one.
    root.writeText("decompilation/user/settings.cfg", "");
    loadSettings(s, settingsPath(root.path()));
    EXPECT_EQ(s, MenuSettings{}) << "an empty file too";
}

// A number outside a range moves to the nearest end: fov 20 becomes 50 and fov 200 becomes 110.
// Where only certain values exist, a wrong one is ignored and the earlier value stays, so "fps 144
// fps 90" keeps 144 and "msaa 8 msaa 3" keeps 8. Key codes count as the second kind: 0 and 300
// change nothing, while 1 and 255 are taken. For repeated keys the last accepted value wins.
TEST(SettingsFile, EachKeyIsClampedOrIgnoredByItsOwnRule) {
    struct Case {
        const char* text;
        // Names just the settings that should change; an empty body means the text has no effect
        // at all.
        std::function<void(MenuSettings&)> expected;
    } cases[] = {
        {"fov 20", [](MenuSettings& s) { s.fov = 50; }},
        {"fov 50", [](MenuSettings& s) { s.fov = 50; }},
        {"fov 51", [](MenuSettings& s) { s.fov = 51; }},
        {"fov 200", [](MenuSettings& s) { s.fov = 110; }},
        {"padDeadzone 0", [](MenuSettings& s) { s.padDeadzone = 5; }},
        {"padDeadzone 6", [](MenuSettings& s) { s.padDeadzone = 6; }},
        {"padDeadzone 41", [](MenuSettings& s) { s.padDeadzone = 40; }},
        {"sensitivity 0", [](MenuSettings& s) { s.sensitivity = 1; }},
        {"sensitivity 11", [](MenuSettings& s) { s.sensitivity = 10; }},
        {"difficulty 7", [](MenuSettings& s) { s.difficulty = 2; }},
        {"sfx 4294967295 music 101", [](MenuSettings& s) { s.sfx = s.music = 100; }},
        {"display_mode 3 resolution 9 renderer 4 aspect 6",
         [](MenuSettings& s) { s.display_mode = 2, s.resolution = 8, s.renderer = 3, s.aspect = 5; }},
        {"padVibration 250", [](MenuSettings& s) { s.padVibration = 100; }},
        {"textureFiltering 2 quality 5", [](MenuSettings& s) { s.textureFiltering = s.quality = 1; }},
        {"invert 5 sway 1 vsync 9 controller 0 padInvert 2 performanceDisplay 3 headphoneAudio 1",
         [](MenuSettings& s) {
             // Any number but zero switches a flag on, so 5, 9 and 2 count as true. Controller
             // starts out on, which is why it is tried with 0.
             s.invert = s.sway = s.vsync = s.padInvert = s.performanceDisplay = s.headphoneAudio = true;
             s.controller = false;
         }},
        {"fps 144 fps 90 msaa 8 msaa 3", [](MenuSettings& s) { s.fps = 144, s.msaa = 8; }},
        {"fps 0", [](MenuSettings& s) { s.fps = 0; }},
        {"fullscreen 1", [](MenuSettings& s) { s.display_mode = 1; }},
        {"fullscreen 1 display_mode 2", [](MenuSettings& s) { s.display_mode = 2; }},
        {"display_mode 2 fullscreen 0", [](MenuSettings& s) { s.display_mode = 0; }},
        {"padSensitivity 7", [](MenuSettings& s) { s.padSensitivity = s.padSensitivityY = 7; }},
        {"padSensitivity 0", [](MenuSettings& s) { s.padSensitivity = s.padSensitivityY = 1; }},
        {"padSensitivity 7 padSensitivityY 2", [](MenuSettings& s) { s.padSensitivity = 7, s.padSensitivityY = 2; }},
        {"padSensitivityY 2 padSensitivity 7", [](MenuSettings& s) { s.padSensitivity = s.padSensitivityY = 7; }},
        {"key6 70 key-1 70 key12 70 keyQ 70 key 70", [](MenuSettings&) {}},
        {"key7 65", [](MenuSettings& s) { s.keyBindings[KeyAction::NextWeapon] = 65; }},
        {"key11 1 key0 255", [](MenuSettings& s) { s.keyBindings[KeyAction::Grenade] = 1, s.keyBindings[0] = 255; }},
        {"key3 0 key3 300", [](MenuSettings&) {}},
        {"key07 70", [](MenuSettings& s) { s.keyBindings[KeyAction::NextWeapon] = 70; }},
        {"key8x 71", [](MenuSettings& s) { s.keyBindings[KeyAction::Objectives] = 71; }},  // the number leads
        {"padBind2 33", [](MenuSettings& s) { s.padBindings[PadAction::Use] = 33; }},
        {"padBind2 32 padBind3 25", [](MenuSettings& s) { s.padBindings[2] = 32, s.padBindings[3] = 25; }},
        {"padBind9 1 padBind2 27 padBind2 26 padBindx 1 padBind 1 padBind2x 1 padBind-1 1", [](MenuSettings&) {}},
        {"padBind08 5", [](MenuSettings& s) { s.padBindings[PadAction::Pause] = 5; }},
        {"padBind00000000000000000000000000001 0", [](MenuSettings& s) { s.padBindings[1] = 0; }},
        {"Fov 80 colour 5 fov 80", [](MenuSettings& s) { s.fov = 80; }},
        {"fov 80 fov 90", [](MenuSettings& s) { s.fov = 90; }},
        {"monitorDevice \\\\.\\DISPLAY2 fov 90", [](MenuSettings& s) { s.monitorDevice = "\\\\.\\DISPLAY2", s.fov = 90; }},
        {"monitorDevice DELL%20U2415#0", [](MenuSettings& s) { s.monitorDevice = "DELL U2415#0"; }},
        {"monitorDevice 100%zz", [](MenuSettings& s) { s.monitorDevice = "100%zz"; }},
        {"fov 90 monitorDevice", [](MenuSettings& s) { s.fov = 90; }},
        // A value that is no number costs its own pair only.
        {"music 10 sfx abc difficulty 0", [](MenuSettings& s) { s.music = 10, s.difficulty = 0; }},
        {"music 10 sfx -5 difficulty 0", [](MenuSettings& s) { s.music = 10, s.difficulty = 0; }},
        {"music 10 sfx 12abc difficulty 0", [](MenuSettings& s) { s.music = 10, s.difficulty = 0; }},
        {"music 10 sfx 4294967296 difficulty 0", [](MenuSettings& s) { s.music = 10, s.difficulty = 0; }},
        {"music 10 sfx", [](MenuSettings& s) { s.music = 10; }},
        // A key that lost its value: the next line is still a pair of its own.
        {"music 10\nsfx\ndifficulty 0\nfov 90", [](MenuSettings& s) { s.music = 10, s.difficulty = 0, s.fov = 90; }},
        {"sfx\r\n\r\nfov 90", [](MenuSettings& s) { s.fov = 90; }},
    };
    // Size is judged in two steps: sfx 4294967295 fits 32 bits and is limited to 100, while
    // 4294967296 does not fit and is dropped like a word. A pair does not reach across a line end,
    // so a bare sfx cannot swallow the key on the next line. The number in a key may have leading
    // zeros. Letters after it are accepted for key8x but not for padBind2x.
    for (const Case& c : cases) {
        EXPECT_EQ(readOntoDefaults(c.text), defaultsWith(c.expected)) << c.text;
    }
}

// The order carries meaning for the reader. Since padSensitivity sets both axes, padSensitivityY
// has to come later: 7 and then 2 gives 7 and 2, while the reverse order gives 7 twice.
TEST(SettingsFile, TheWrittenFileListsEveryKeyInTheFixedOrder) {
    EXPECT_EQ(settingsText(MenuSettings{}),
              "difficulty 1\nsensitivity 3\nsfx 100\nmusic 100\ndisplay_mode 0\ninvert 0\nresolution 0\nsway 0\n"
              "quality 0\nrenderer 0\nfov 70\naspect 0\nperformanceDisplay 0\nheadphoneAudio 0\ntextureFiltering 0\n"
              "msaa 0\nfps 60\nvsync 0\ncontroller 1\npadSensitivity 3\npadDeadzone 18\npadInvert 0\n"
              "padSensitivityY 3\npadVibration 70\npadBind0 33\npadBind1 32\npadBind2 2\npadBind3 10\npadBind4 9\n"
              "padBind5 7\npadBind6 11\npadBind7 12\npadBind8 6\nkey0 87\nkey1 83\nkey2 65\nkey3 68\nkey4 32\n"
              "key5 69\nkey7 81\nkey8 66\nkey9 82\nkey10 16\nkey11 2\n");

    MenuSettings chosen;
    // Without a chosen monitor the line is left out, as in the text above; with one it comes last.
    chosen.monitorDevice = "\\\\.\\DISPLAY2";
    const std::string text = settingsText(chosen);
    EXPECT_TRUE(text.ends_with("key11 2\nmonitorDevice \\\\.\\DISPLAY2\n")) << text;
}

// Blanks and line ends separate the pairs, so inside a name they are written as a percent sign and
// two hex digits. Written as it is, the name "x\nfov 20" would end at x and the next start would
// read a field of view of 20. The percent sign is escaped too, or a name that really contains %20
// would come back with a blank.
TEST(SettingsFile, AMonitorNameWithBlanksOrLineBreaksStaysOneValue) {
    struct Case {
        const char* name;
        std::string id;
        const char* written;
    } cases[] = {
        {"a display name", "DELL U2415#0", "DELL%20U2415#0"},
        {"a line break cannot start a key", "x\nfov 20", "x%0Afov%2020"},
        {"a percent sign", "50%", "50%25"},
        {"bytes above ASCII as they are", "\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuSettings s;
        s.monitorDevice = c.id;
        const std::string text = settingsText(s);
        // The line break in front makes sure that the key begins a line of its own.
        EXPECT_TRUE(text.ends_with("\nmonitorDevice " + std::string(c.written) + "\n")) << text;
        EXPECT_EQ(readOntoDefaults(text), s);
    }
}

TEST(SettingsFile, LineEndsBlanksAndUnknownKeysReadLikeACleanFile) {
    const MenuSettings wanted = unusualSettings();
    const std::string clean = settingsText(wanted);
    // The variants below are compared with the same settings, so they mean nothing unless the
    // unchanged text reads back correctly.
    ASSERT_EQ(readOntoDefaults(clean), wanted);

    auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text. Replacing "\n" with "\r\n" puts another
        // "\n" in place, and starting again at the same spot would find it for ever.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    struct Case {
        const char* name;
        // In the last variant the old key fullscreen sets display_mode to 1 first, and the
        // display_mode 2 that follows has to replace it.
        std::string text;
    } cases[] = {
        {"CR LF line ends", replaceAll(clean, "\n", "\r\n")},
        {"no final line end", clean.substr(0, clean.size() - 1)},
        {"unknown keys between", replaceAll(clean, "fov ", "brightness 12\nfov ")},
        {"one line of tabs and blanks", "  \t" + replaceAll(clean, "\n", " \t ")},
        {"an older file's key", "fullscreen 1\n" + clean},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readOntoDefaults(c.text), wanted) << c.name;
    }
}

// A damaged line has to behave exactly like a missing one. Each of the lines is damaged in three
// ways, and the result is compared with what the remaining lines give.
TEST(SettingsFile, ADamagedValueCostsOnlyItsOwnSetting) {
    const MenuSettings written = unusualSettings();
    std::vector<std::string> lines;
    std::istringstream in(settingsText(written));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // There are 24 single settings, 9 pad bindings, 11 key bindings and the monitor. A new setting
    // changes this number, and the check is a reminder to give it an unusual value as well.
    ASSERT_EQ(lines.size(), 45u);

    // A value with a letter, a value lost altogether, a byte of another encoding.
    const std::string damages[] = {" 1x", " ", " \xFF"};
    for (const std::string& damage : damages) {
        for (std::size_t damaged = 0; damaged < lines.size(); ++damaged) {
            SCOPED_TRACE(lines[damaged] + " as" + damage);
            std::string others, file;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (i == damaged) {
                    // Keeps the key up to its first blank; the damage brings its own blank, so
                    // "sfx 35" becomes "sfx 1x".
                    file += lines[i].substr(0, lines[i].find(' ')) + damage + "\n";
                    continue;
                }
                others += lines[i] + "\n";
                file += lines[i] + "\n";
            }
            // Read from the other lines instead of being set to a default, because settings can
            // depend on each other. Without its own line padSensitivityY is 8, taken over from
            // padSensitivity, and not the default 3.
            MenuSettings expected = readOntoDefaults(others);
            // The device id is a token, not a number.
            if (lines[damaged].starts_with("monitorDevice") && damage != " ") expected.monitorDevice = damage.substr(1);
            EXPECT_EQ(readOntoDefaults(file), expected);
        }
    }
}

TEST(SettingsFile, WriteThenReadGivesTheSameSettings) {
    // The fixed seed makes a failure repeatable with the same standard library; how numbers are
    // drawn from a range may differ between libraries.
    std::mt19937 random(20240611);
    auto pick = [&](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
    };
    auto flag = [&] { return pick(0, 1) == 1; };
    // Only codes that the reader accepts may appear here and in the two lists below. A refused
    // one, such as 26 or 27, would come back as the default and fail the comparison.
    constexpr std::uint32_t kPadButtons[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 25, 32, 33};
    constexpr std::uint32_t kMsaa[] = {0, 2, 4, 8};
    constexpr std::uint32_t kFps[] = {0, 30, 60, 120, 144, 175};

    for (int round = 0; round < 200; ++round) {
        MenuSettings s;
        s.difficulty = pick(0, 2);
        s.sensitivity = pick(1, 10);
        s.sfx = pick(0, 100);
        s.music = pick(0, 100);
        s.display_mode = pick(0, 2);
        s.invert = flag();
        s.resolution = pick(0, 8);
        s.sway = flag();
        s.quality = pick(0, 1);
        s.renderer = pick(0, 3);
        s.fov = pick(50, 110);
        s.aspect = pick(0, 5);
        s.performanceDisplay = flag();
        s.headphoneAudio = flag();
        s.textureFiltering = pick(0, 1);
        s.msaa = kMsaa[pick(0, 3)];
        s.fps = kFps[pick(0, 5)];
        s.vsync = flag();
        s.controller = flag();
        s.padSensitivity = pick(1, 10);
        s.padDeadzone = pick(5, 40);
        s.padInvert = flag();
        s.padSensitivityY = pick(1, 10);
        s.padVibration = pick(0, 100);
        for (std::uint32_t& b : s.padBindings) b = kPadButtons[pick(0, std::size(kPadButtons) - 1)];
        // Zero is left out because the reader ignores it as a key code.
        for (std::uint32_t& k : s.keyBindings) k = pick(1, 255);
        s.monitorDevice.clear();
        // Draws up to 12 bytes of any value but zero, so blanks, line ends and percent signs turn
        // up and the escaping is tested with them. A length of 0 covers the case without a monitor
        // line.
        for (std::uint32_t n = pick(0, 12); n > 0; --n) s.monitorDevice += static_cast<char>(pick(1, 255));

        SCOPED_TRACE(settingsText(s));
        EXPECT_EQ(readOntoDefaults(settingsText(s)), s);
    }
}

TEST(SettingsFile, SavingReplacesTheFileWholeAndLeavesNothingElse) {
    fixtures::TempRoot root;
    Menu menu;
    menu.userRoot = root.path() / "user root";
    saveSettings(menu);  // makes the folders
    const std::filesystem::path path = settingsPath(menu.userRoot);
    EXPECT_EQ(fileText(path), settingsText(MenuSettings{}));

    // Assigns just the settings part of the menu, so userRoot stays and the second save goes to
    // the same file.
    static_cast<MenuSettings&>(menu) = unusualSettings();
    saveSettings(menu);
    EXPECT_EQ(fileText(path), settingsText(unusualSettings()));
    // A leftover from writing the new file, such as a temporary one, would show up in this list.
    EXPECT_EQ(folderEntries(path.parent_path()), std::vector<std::string>{"settings.cfg"});

    MenuSettings back;
    loadSettings(back, path);
    EXPECT_EQ(back, unusualSettings());
}

TEST(SettingsFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    fixtures::TempRoot root;
    const std::filesystem::path old = root.writeText("decompilation/user/settings.cfg", "fov 99\nsfx 12\n");
    Menu menu;
    menu.userRoot = root.path();
    menu.fov = 104;
    {
        // The guard lives until the end of this block, so the checks after it no longer run under
        // the lock.
        fixtures::ReadOnlyFolder locked(old.parent_path());
        // Some accounts can write in spite of the permission; the save would then succeed and
        // there would be no failure to look at.
        if (!locked.enforced()) GTEST_SKIP() << "cannot make a folder read-only here";
        EXPECT_EQ(testing::errorOf([&] { saveSettings(menu); }), "Cannot save menu settings");
    }
    // The exact old text shows that the file was neither emptied nor partly replaced by the new
    // field of view of 104.
    EXPECT_EQ(fileText(old), "fov 99\nsfx 12\n");
    EXPECT_EQ(folderEntries(old.parent_path()), std::vector<std::string>{"settings.cfg"}) << "no temporary file";
    EXPECT_EQ(menu.fov, 104u) << "the settings in memory stay";
}

// A missing file and an unreadable one are reported apart. The first is the normal state before
// anything has been saved, while the second means that something is there which a later save must
// not destroy.
TEST(SettingsFile, OnlyARegularFileWithinTheCapIsRead) {
    fixtures::TempRoot root;
    const std::filesystem::path path = settingsPath(root.path());
    MenuSettings settings;
    EXPECT_EQ(loadSettings(settings, path), plat::FileReadStatus::missing);
    for (const fixtures::UnreadableEntry entry : fixtures::kUnreadableEntries) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        // A new root for each kind of entry, so that one cannot get in the way of the next at the
        // same path.
        fixtures::TempRoot other;
        fixtures::placeUnreadable(settingsPath(other.path()), entry);
        EXPECT_EQ(loadSettings(settings, settingsPath(other.path())), plat::FileReadStatus::unreadable);
        EXPECT_EQ(settings, MenuSettings{});
    }
    // A file just past the cap, even one whose first line is good, is not read at all.
    const std::string padded = "fov 90\n" + std::string(kSettingsFileLimit, ' ');
    root.writeText("decompilation/user/settings.cfg", padded);
    EXPECT_EQ(loadSettings(settings, path), plat::FileReadStatus::unreadable);
    // The good first line was not applied either, so a file that is too large is refused before
    // any of it takes effect.
    EXPECT_EQ(settings.fov, MenuSettings{}.fov);
    // Cut to exactly the limit, which still counts as allowed. What is left is the first line and
    // blanks, so the field of view is now read.
    root.writeText("decompilation/user/settings.cfg", padded.substr(0, kSettingsFileLimit));
    EXPECT_EQ(loadSettings(settings, path), plat::FileReadStatus::read);
    EXPECT_EQ(settings.fov, 90u);
}

TEST(SettingsFile, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    for (const fixtures::UnreadableEntry entry : fixtures::kUnreadableEntries) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        fixtures::TempRoot root;
        Menu menu;
        menu.userRoot = root.path();
        fixtures::placeUnreadable(settingsPath(root.path()), entry);
        // Set by hand because no load runs in this test; it stands for an earlier load that
        // reported the file as unreadable.
        menu.settingsFileUnreadable = true;
        // Gives the save something new to write, so an untouched entry is not just the result of
        // equal settings.
        menu.fov = 104;
        // Returns without an exception, which would fail the test; the save is skipped quietly.
        saveSettings(menu);
        EXPECT_TRUE(fixtures::stillUnreadable(settingsPath(root.path()), entry));
        EXPECT_EQ(folderEntries(settingsPath(root.path()).parent_path()), std::vector<std::string>{"settings.cfg"});
    }
}

TEST(SettingsFile, AUserRootThatIsAFileFailsWithTheFileSystemsError) {
    fixtures::TempRoot root;
    Menu menu;
    // The root is an ordinary file, so the folders below it cannot be made. This fails before any
    // settings are written, and the error is the library's own type, not the message that a failed
    // write gives.
    menu.userRoot = root.writeText("not a folder", "x");
    EXPECT_THROW(saveSettings(menu), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace morvath
