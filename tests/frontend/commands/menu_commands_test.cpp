/*
 * Runs menu commands through runMenuCommand on a synthetic Scene and checks what they leave
 * behind. A test sets the menu and Scene fields a command reads, calls CommandRig::run, then
 * compares the host's and modes' call logs, the status text and the Scene's level. The logs are
 * mostly compared whole, so an extra, missing or reordered call fails a test. The first tests
 * cover the steps shared by commands that run to the end and the commands that stop before them;
 * the MenuCommandFailures tests cover the state restored after an exception.
 */
#include "frontend/commands/menu_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "frontend/commands/command_rig.h"
#include "fixtures/mission_image.h"
#include "fixtures/sound_builder.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"

namespace morvath {
namespace {

using Code = MenuCommandCode;
using testing::CommandRig;
using Loot = original::CarriedLootLayout;

// Matches a whole log entry, argument included: "setMouseCapture 1" does not match
// "setMouseCapture 0". It suits tests where the other calls and their order are not the point.
bool contains(const fixtures::CallLog& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// An audio engine whose menu voices can be seen: running, slots 0 and 1 filled, no device.
std::unique_ptr<KelvarinAudio> audibleEngine() {
    // The null device means nothing is played; the tests read the mixer's gains and its list of
    // voices instead.
    auto audio = std::make_unique<KelvarinAudio>(std::unique_ptr<plat::AudioDevice>{});
    audio->mixer->slots.assign(AudioMixer::kSlotCount, fixtures::constantSound(1000, 4410));
    audio->mixer->running.exchange(true);
    return audio;
}

TEST(MenuCommands, TheCommonTailAppliesTheSettingsPlaysTheSoundAndCapturesTheMouseWhenPlayResumes) {
    // The rows differ in the three conditions for capturing the mouse: a window, a game in
    // progress and a closed menu. The unknown code 43 gets the same calls as Resume, so the tail
    // does not depend on the code being known.
    struct Case {
        const char* name;
        MenuCommand command;
        bool menuOpen;
        bool gameInProgress;
        bool window;
        fixtures::CallLog calls;
    } cases[] = {
        {"a move in the front end", Code::None, true, false, true,
         {"applyRendererSettings", "clearKeys", "invalidate"}},
        {"resume: the menu closed over a game", Code::Resume, false, true, true,
         {"applyRendererSettings", "clearKeys", "setMouseCapture 1", "invalidate"}},
        {"a setting changed in the pause menu", Code::SettingsChanged, true, true, true,
         {"applyRendererSettings", "clearKeys", "invalidate"}},
        {"an unknown code", 43, false, true, true,
         {"applyRendererSettings", "clearKeys", "setMouseCapture 1", "invalidate"}},
        {"no window (a self-check)", Code::Resume, false, true, false, {"applyRendererSettings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row keeps call logs and voices of one row out of the next.
        CommandRig rig;
        rig.scene.audio = audibleEngine();
        Menu& menu = rig.scene.menu;
        menu.menuOpen = c.menuOpen;
        menu.gameInProgress = c.gameInProgress;
        // Volumes are percentages: 40 must reach the mixer as the gain 0.4 and 70 as 0.7. They
        // differ so that swapped channels would show.
        menu.sfx = 40;
        menu.music = 70;
        menu.headphoneAudio = true;
        // menuSound is the index of a pending sound and -1 means none. The tail must play slot 1
        // and then reset the index, or the sound would be played again by the next command.
        menu.menuSound = 1;
        rig.host.hasWindow = c.window;
        rig.run(c.command);
        // Without a window the log holds just applyRendererSettings: the three window calls are
        // left out, while the sound and the gains are still handled.
        EXPECT_EQ(rig.host.calls, c.calls);
        EXPECT_FLOAT_EQ(rig.scene.audio->mixer->sfxGain, 0.4f);
        EXPECT_FLOAT_EQ(rig.scene.audio->mixer->musicGain, 0.7f);
        EXPECT_TRUE(rig.scene.audio->mixer->headphoneMode);
        ASSERT_EQ(rig.scene.audio->mixer->voices.size(), 1u) << "the select sound";
        EXPECT_EQ(rig.scene.audio->mixer->voices[0].sound, rig.scene.audio->mixer->slots[1]);
        EXPECT_EQ(menu.menuSound, -1);
        // The tail reads menuOpen to decide about the mouse but must not change it.
        EXPECT_EQ(menu.menuOpen, c.menuOpen);
    }

    CommandRig silent;  // no audio engine: the sound is dropped all the same
    silent.scene.menu.menuSound = 0;
    silent.run(Code::None);
    EXPECT_EQ(silent.scene.menu.menuSound, -1);
}

// Commands that end early neither apply the settings nor play the pending sound.
TEST(MenuCommands, CommandsThatEndEarlySkipTheTail) {
    // An empty setUp keeps the common start: menu open, game in progress, sound 1 pending. Some of
    // these commands still reach the window, but with their own clearKeys, setMouseCapture and
    // invalidate and without applyRendererSettings.
    struct Case {
        const char* name;
        MenuCommand command;
        std::function<void(CommandRig&)> setUp;
        fixtures::CallLog hostCalls;
        fixtures::CallLog modeCalls;
    } cases[] = {
        {"close the window", Code::CloseWindow, {}, {"close"}, {}},
        {"a password", Code::CheckPassword, {}, {}, {}},
        {"a cheat action", Code::CheatAction, {}, {}, {}},
        {"leave the mode", Code::LeaveMode, {}, {"clearKeys", "setMouseCapture 0", "invalidate"}, {"leaveMode"}},
        {"Classic Survival", Code::PlayClassicSurvival, {}, {"clearKeys", "setMouseCapture 1", "invalidate"},
         {"loadSurvivalArena 0"}},
        {"Dirov'i Ravoder that does not start", Code::PlayDirovRavoder,
         [](CommandRig& r) { r.host.modes.arenaStarts = false; }, {"clearKeys", "setMouseCapture 0", "invalidate"},
         {"loadSurvivalArena 1"}},
        {"a replay with none listed", Code::WatchReplay, {}, {}, {}},
        {"Extermination locked", Code::PlayExtermination, {}, {}, {}},
        {"continuing a locked Extermination", Code::ContinueExtermination, {}, {}, {}},
        {"a Marrowfen slot load while locked", Code::LoadExterminationSlot + 1, {}, {}, {}},
        {"a Marrowfen slot save outside Extermination", Code::SaveExterminationSlot, {}, {}, {}},
        {"the assessment's Continue with objectives unmet", Code::NextMission,
         [](CommandRig& r) {
             // No level is loaded in this rig, so the mission view has to be pointed at the
             // Scene's image by hand before an objective can be read from it. With the objective
             // unmet, Continue restarts the mission through startSelectedMode instead of moving
             // on.
             r.scene.mission.view = r.scene.image();
             r.scene.mission.objectiveKinds = {1};
             fixtures::MissionImage::setObjective(r.scene.image(), 1, 0, 5);
         },
         {}, {"startSelectedMode"}},
        {"a co-op lobby action", Code::CoopReady, [](CommandRig& r) { r.scene.menu.menuOpen = false; },
         {"coopLobbyAction 25", "clearKeys", "setMouseCapture 1", "invalidate"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        // These defaults come before setUp so that a row can override them. The co-op row closes
        // the menu, which is why its log has "setMouseCapture 1".
        rig.scene.menu.menuOpen = true;
        rig.scene.menu.gameInProgress = true;
        rig.scene.menu.menuSound = 1;
        // Calling an empty std::function throws std::bad_function_call, so rows without a setUp
        // are skipped here.
        if (c.setUp) c.setUp(rig);
        rig.run(c.command);
        EXPECT_EQ(rig.host.calls, c.hostCalls);
        // The modes keep a log of their own, so the order between a host call and a mode call is
        // not checked.
        EXPECT_EQ(rig.host.modes.calls, c.modeCalls);
        EXPECT_EQ(rig.scene.menu.menuSound, 1) << "the sound waits";
        EXPECT_TRUE(rig.host.errors.empty());
    }
}

TEST(MenuCommands, CoopRefusesEveryCommandThatLoadsOrSavesASoloLevel) {
    // Codes 3 to 5 load the campaign slots and 6 to 8 save them.
    const MenuCommand refused[] = {Code::NewCampaign, 3, 4, 5, 6, 7, 8, Code::RetryMission, Code::CheckPassword,
                                   Code::CheatAction};
    for (const MenuCommand command : refused) {
        SCOPED_TRACE(command);
        CommandRig rig;
        // This is the Scene's flag. The host has a separate one, coopSession, which the replay
        // test uses.
        rig.scene.coopSessionActive = true;
        rig.scene.menu.menuOpen = true;
        // The text is a working cheat code and row 2 is the weapons row of the cheats screen. Both
        // would switch a cheat on if the command ran, so the two cheat checks below prove that the
        // refusal comes first.
        rig.scene.menu.typedPassword = L"QW5ZRM";
        rig.scene.menu.selectedRow = 2;
        rig.run(command);
        EXPECT_EQ(rig.scene.menu.statusText, L"Unavailable during co-op");
        EXPECT_TRUE(rig.host.modes.calls.empty());
        EXPECT_TRUE(rig.host.calls.empty()) << "no tail";
        // Nothing was loaded before the command, so a level present now could have come from the
        // command alone.
        EXPECT_FALSE(rig.scene.levelLoaded);
        EXPECT_FALSE(rig.scene.menu.walkThroughWalls);
        EXPECT_FALSE(rig.scene.menu.weaponsGranted);
    }

    // The co-op runtime takes its own codes first, refused or not.
    CommandRig lobby;
    lobby.scene.coopSessionActive = true;
    lobby.run(Code::CoopHost);
    // The lobby action must come first in the log; the calls that follow it are not checked here.
    EXPECT_EQ(lobby.host.calls.front(), "coopLobbyAction 22");
    EXPECT_EQ(lobby.scene.menu.statusText, L"");
    // Leaving a mode and the replays are not refused.
    lobby.run(Code::LeaveMode);
    // The whole log of the modes is compared, so the lobby command before it must not have reached
    // them.
    EXPECT_EQ(lobby.host.modes.calls, (fixtures::CallLog{"leaveMode"}));
}

TEST(MenuCommands, ANewCampaignStartsOnTheFirstLevelOrTheCheatsStartingLevel) {
    struct Case {
        const char* name;
        bool cheatsUnlocked;
        // The starting level is a mission index, with 0 for none. It counts only with the cheats
        // unlocked, and an index whose level is missing falls back to 111 without an error.
        std::uint32_t startingLevel;
        std::string level;
        std::string uninstalled = "";  // a level taken away first
    } cases[] = {
        {"no cheats", false, 0, "111"},
        {"cheats without a starting level", true, 0, "111"},
        {"a starting level without the cheats unlocked", false, 4, "111"},
        {"the starting level 4 (mission 131)", true, 4, "131"},
        {"a starting level whose mission is not installed (141)", true, 6, "111", "141"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        // The level goes before play(), whose load lists the installed levels again.
        if (!c.uninstalled.empty()) rig.uninstall(c.uninstalled);
        // The campaign is started from 113, a level none of the rows expects, so a command that
        // loaded nothing would fail the path check.
        rig.play("113");
        rig.scene.exterminationStage = 3;  // left over from Extermination: a new campaign ends it
        rig.pause("new-difficulty");
        Menu& menu = rig.scene.menu;
        // The difficulty is set on the menu alone; the command has to carry it over to the Scene
        // and then lock it.
        menu.difficulty = 2;
        menu.cheatsUnlocked = c.cheatsUnlocked;
        menu.startingLevel = c.startingLevel;
        rig.run(Code::NewCampaign);
        EXPECT_EQ(rig.scene.levelPath, rig.level(c.level));
        EXPECT_EQ(rig.scene.mission.levelCode, c.level);
        EXPECT_EQ(rig.scene.exterminationStage, 0u);
        EXPECT_EQ(rig.scene.difficulty, 2u);
        EXPECT_TRUE(menu.difficultyLocked);
        EXPECT_EQ(rig.scene.mission.briefShowing, 1);
        EXPECT_FALSE(menu.menuOpen);
        EXPECT_TRUE(menu.gameInProgress);
        EXPECT_TRUE(contains(rig.host.calls, "setMouseCapture 1")) << "play resumes through the tail";
    }
    // The path is the data root's, not the path of some installed file.
    CommandRig rig;
    // Here no level was loaded before, so the command cannot derive the path from a current level.
    rig.run(Code::NewCampaign);
    EXPECT_EQ(rig.scene.levelPath, rig.root.path() / "GameData/PS1/CD/SECT11/L111LEV.MAP");
}

// The starting level and a password look for "LEV" in the first 80 bytes of the mission's palette
// name only; a name whose code lies further on names no installed level.
TEST(MenuCommands, AMissionsLevelCodeIsReadFromTheFirstEightyBytesOfItsName) {
    namespace layout = original::layout;
    struct Case {
        const char* name;
        // The code needs "LEV" and its three digits inside the 80 bytes. At 70 they fill bytes 70
        // to 75 and are found. At 77, "LEV" fills bytes 77 to 79 and the digits start at byte 80,
        // too late.
        std::uint32_t at;  // where "LEV122.PAL" starts in mission 4's name
        const char* level;
    } cases[] = {
        {"at the start", 0, "122"},
        {"its code inside the 80 bytes", 70, "122"},
        {"its code cut off at byte 80", 77, "111"},
        {"past byte 80", 80, "111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        rig.play("113");
        const original::PlayerControlMemory image = rig.scene.image();
        // The mission order has 2-byte entries, so mission 4 is read 8 bytes in. Its value selects
        // a 12-byte record, whose first word is the address of the name.
        const std::uint32_t entry = image.read16(layout::kMissionOrder + 2 * 4);
        const std::uint32_t name = image.read32(layout::kMissionPaletteNames + 12 * entry);
        // The x padding pushes the code to the wanted offset; with 80 of them the whole text is 90
        // bytes long.
        const std::string text = std::string(c.at, 'x') + "LEV122.PAL";
        // One byte more than the text is cleared, so the name that is written next ends in a zero
        // byte.
        image.fill(name, static_cast<std::uint32_t>(text.size()) + 1, 0);
        image.writeBytes(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});

        Menu& menu = rig.scene.menu;
        menu.cheatsUnlocked = true;
        menu.startingLevel = 4;
        rig.run(Code::NewCampaign);
        // A starting level whose code cannot be read falls back to 111, as one that is not
        // installed does.
        EXPECT_EQ(rig.scene.levelPath, rig.level(c.level));

        // A password of the same mission.
        ProgressSnapshot password;
        password.valid = true;
        password.missionIndex = 4;
        rig.host.modes.passwords[L"BCDF"] = password;
        rig.play("113");
        // The name is written again because levels have been loaded since, and the test should not
        // depend on what a load leaves at this address.
        image.fill(name, static_cast<std::uint32_t>(text.size()) + 1, 0);
        image.writeBytes(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        rig.pause("password");
        menu.typedPassword = L"BCDF";
        rig.run(Code::CheckPassword);
        // A password has no fallback: when the code cannot be read, the command fails with a
        // message, where a starting level would begin the campaign at 111.
        if (std::string(c.level) == "122") {
            EXPECT_EQ(rig.scene.levelPath, rig.level("122"));
        } else {
            EXPECT_EQ(menu.statusText, L"menu command failed: Password level unavailable");
        }
    }
}

TEST(MenuCommands, CheatCodesAndTheStartingLevelCode) {
    struct Case {
        const char* typed;
        // A pointer to member lets a row name the one flag its code should set. Rows with null
        // still differ: some activate the cheats in general or pick a starting level, others are
        // refused.
        bool Menu::*cheat;  // the cheat switched on, null for none
        // The starting-level code ends in exactly two digits, from 00 to 34. The rows try 35, a
        // letter in place of a digit and a third digit, and each is refused with the starting
        // level left at 0.
        std::uint32_t startingLevel;
        const wchar_t* status;
    } cases[] = {
        {"7wqmz4rxhk2vyj8ftdl", nullptr, 0, L"CHEATS ACTIVATED"},
        {"kr4zpwm6qxvb", &Menu::weaponsGranted, 0, L"CHEATS ACTIVATED"},
        {"HJ7QWNZ2FMP", &Menu::unlimitedAmmunition, 0, L"CHEATS ACTIVATED"},
        {"zk8rwq3mxtjv", &Menu::playerIndestructible, 0, L"CHEATS ACTIVATED"},
        {"Qw5zRm", &Menu::walkThroughWalls, 0, L"CHEATS ACTIVATED"},
        {"XJ3KW34", nullptr, 34, L"CHEATS ACTIVATED"},
        {"xj3kw00", nullptr, 0, L"CHEATS ACTIVATED"},
        {"XJ3KW35", nullptr, 0, L"INVALID PASSWORD"},
        {"XJ3KW7A", nullptr, 0, L"INVALID PASSWORD"},
        {"XJ3KW345", nullptr, 0, L"INVALID PASSWORD"},
        {"QW5ZRMX", nullptr, 0, L"INVALID PASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CommandRig rig;
        Menu& menu = rig.scene.menu;
        // Widening each char by itself is enough because the codes are plain ASCII. Several are
        // typed in lower or mixed case, so matching must ignore case.
        menu.typedPassword = std::wstring(c.typed, c.typed + std::strlen(c.typed));
        rig.run(Code::CheckPassword);
        EXPECT_EQ(menu.statusText, c.status);
        const bool activated = std::wstring(c.status) == L"CHEATS ACTIVATED";
        EXPECT_EQ(menu.cheatsUnlocked, activated);
        EXPECT_EQ(menu.typedPassword.empty(), activated) << "a code is used up; a wrong text stays to be mended";
        // All four flags are checked for each row: the named one must be on and the other three
        // off. For a null row the comparison is false each time, so all four must be off.
        for (bool Menu::*cheat : {&Menu::weaponsGranted, &Menu::unlimitedAmmunition, &Menu::playerIndestructible,
                                  &Menu::walkThroughWalls}) {
            EXPECT_EQ(menu.*cheat, cheat == c.cheat);
        }
        EXPECT_EQ(menu.startingLevel, c.startingLevel);
        EXPECT_FALSE(rig.scene.levelLoaded) << "nothing loads";
    }
}

TEST(MenuCommands, TheWeaponsCheatCodeArmsTheLevelBeingPlayed) {
    CommandRig rig;
    rig.play("111");
    // Without this check the loop below could pass on weapons the level already gives. ASSERT
    // stops the test, since the rest would then prove nothing.
    ASSERT_FALSE(rig.scene.weapons.ownsWeapon(4));
    rig.pause("password");
    rig.scene.menu.typedPassword = L"KR4ZPWM6QXVB";
    rig.run(Code::CheckPassword);
    // The previous test sees just the menu flag, with no level loaded. With a level in play the
    // code must also hand over weapons 0 to 4 at once, without a reload.
    for (std::uint32_t weapon = 0; weapon < 5; ++weapon) EXPECT_TRUE(rig.scene.weapons.ownsWeapon(weapon));
}

TEST(MenuCommands, AValidPasswordStartsItsMissionWithItsLootWeaponAndDifficulty) {
    CommandRig rig;
    // Mission 8 is made unavailable from the start, for the second half of the test.
    rig.uninstall("154");
    rig.play("111");
    ProgressSnapshot password;
    password.valid = true;
    password.missionIndex = 4;  // mission 131
    password.difficulty = 2;
    password.weapon = 0;
    // The loot is indexed by the same layout offsets that the carried loot in the game image uses.
    password.loot[Loot::kFlags] = 0x04;  // the pistol
    password.loot[Loot::kHealth] = 77;
    password.loot[Loot::kPistolRounds] = 12;
    rig.host.modes.passwords[L"BCDFBCDF"] = password;
    // Set after play(), so the password has to end a running Extermination.
    rig.scene.exterminationStage = 2;
    rig.pause("password");
    Menu& menu = rig.scene.menu;
    // Typed in lower case while the table holds upper case. FakeModes looks the text up exactly,
    // so the command must convert it before asking for the decoding.
    menu.typedPassword = L"bcdfbcdf";
    rig.run(Code::CheckPassword);
    EXPECT_EQ(rig.scene.levelPath, rig.level("131"));
    EXPECT_EQ(rig.scene.exterminationStage, 0u) << "a campaign level, not a deck";
    EXPECT_EQ(rig.scene.difficulty, 2u);
    EXPECT_EQ(menu.difficulty, 2u);
    EXPECT_TRUE(menu.difficultyLocked);
    // The loot has to arrive in two places: the live image, read here as health 77, and the loot
    // kept from the level's start, read below as 12 pistol rounds.
    EXPECT_EQ(original::CarriedLoot(rig.scene.image()).health(), 77);
    EXPECT_EQ(rig.scene.levelStartLoot[Loot::kPistolRounds], 12);
    EXPECT_FALSE(menu.menuOpen);
    EXPECT_TRUE(menu.gameInProgress);
    EXPECT_EQ(rig.scene.mission.briefShowing, 1);
    EXPECT_TRUE(rig.host.calls.empty()) << "no tail after a password";

    // A password whose mission is not installed: mission 8 (154).
    password.missionIndex = 8;
    rig.host.modes.passwords[L"BCDFBCDF"] = password;
    // The first password closed the menu, so the password screen has to be opened again.
    rig.pause("password");
    menu.typedPassword = L"BCDFBCDF";
    rig.run(Code::CheckPassword);
    EXPECT_EQ(menu.statusText, L"menu command failed: Password level unavailable");
    EXPECT_EQ(rig.host.errors, (std::vector<std::string>{"menu command failed: Password level unavailable"}));
    EXPECT_TRUE(menu.menuOpen);
    // A missing level is noticed before any loading starts. The current game is therefore intact
    // and the menu stays on its screen, unlike after a load that breaks part-way.
    EXPECT_EQ(menu.screen, "password");
    EXPECT_EQ(rig.scene.levelPath, rig.level("131")) << "nothing was loaded";
}

TEST(MenuCommands, WeaponRowsSelectOnlyCollectedWeapons) {
    CommandRig rig;
    rig.play("111");
    rig.pause("pause");
    Menu& menu = rig.scene.menu;
    menu.selectedWeapon = 0;
    // The weapon's index is added to the base code, so this asks for weapon 2.
    rig.run(Code::SelectWeapon + 2);
    EXPECT_EQ(menu.statusText, L"You have not collected this weapon.");
    // A refusal must leave both selections alone, the menu's and the one the game uses.
    EXPECT_EQ(menu.selectedWeapon, 0u);
    EXPECT_EQ(rig.scene.weapons.weapon, 0u);

    // CarriedLoot is built over the Scene's image, so what is set through it is what the command
    // will read.
    original::CarriedLoot loot(rig.scene.image());
    // The new flag is OR-ed in to keep the weapons already owned. The cast is needed because
    // OR-ing 16-bit values gives an int.
    loot.setFlags(static_cast<std::uint16_t>(loot.flags() | Loot::kOwnsCarbine));
    loot.setWord(Loot::kCarbineRounds, 30);
    rig.run(Code::SelectWeapon + 2);
    EXPECT_EQ(menu.statusText, L"Selected");
    EXPECT_EQ(menu.selectedWeapon, 2u);
    EXPECT_EQ(rig.scene.weapons.weapon, 2u);
}

TEST(MenuCommands, ABatteryRechargesTheShoulderLamp) {
    struct Case {
        const char* name;
        std::uint16_t lamps;
        std::uint16_t batteries;
        std::wstring status;
        std::uint16_t batteriesAfter;
        std::uint16_t timerAfter;
        bool lampOn;
    } cases[] = {
        {"no lamp", 0, 3, L"No shoulder lamp collected.", 3, 0, false},
        {"a lamp and two batteries", 1, 2, L"Shoulder lamp recharged.", 1, 900, true},
        {"a lamp and no battery: the battery line stays", 1, 0, L"Batteries: 0", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        rig.play("111");
        rig.pause("pause");
        const original::CarriedLoot loot(rig.scene.image());
        loot.setWord(Loot::kShoulderLamps, c.lamps);
        loot.setBatteries(c.batteries);
        // The menu has its own battery count beside the one in the image. Both are set here and
        // both must go down together.
        rig.scene.menu.batteries = c.batteries;
        // The line is filled beforehand so that the last row can show it being left alone, rather
        // than cleared or rewritten.
        rig.scene.menu.statusText = L"Batteries: 0";
        rig.run(Code::UseBattery);
        EXPECT_EQ(rig.scene.menu.statusText, c.status);
        EXPECT_EQ(loot.batteries(), c.batteriesAfter);
        EXPECT_EQ(rig.scene.menu.batteries, c.batteriesAfter);
        // Recharging takes one battery, from 2 to 1, sets the timer to 900 and switches the lamp
        // on. The other two rows must leave all three untouched.
        EXPECT_EQ(loot.word(Loot::kShoulderLampTimer), c.timerAfter);
        EXPECT_EQ((loot.flags() & Loot::kShoulderLampOn) != 0, c.lampOn);
    }
}

TEST(MenuCommands, GimmeWeaponsArmsTheCampaignOnly) {
    struct Case {
        const char* name;
        std::uint32_t row;
        bool survival;
        std::uint32_t exterminationLevel;
        bool armed;
    } cases[] = {
        {"Gimme weapons", 2, false, 0, true},
        {"a toggle row", 0, false, 0, false},
        {"in Survival", 2, true, 0, false},
        {"in Extermination", 2, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        rig.play("111");
        rig.pause("cheats");
        rig.scene.menu.selectedRow = c.row;
        // These are set after play() so that its load cannot reset them. Either mode is enough to
        // withhold the weapons.
        rig.scene.survival.runActive = c.survival;
        rig.scene.exterminationStage = c.exterminationLevel;
        rig.run(Code::CheatAction);
        EXPECT_EQ(rig.scene.menu.weaponsGranted, c.armed);
        // The menu flag and the weapons in the game must agree; weapon 3 serves as the sample.
        EXPECT_EQ(rig.scene.weapons.ownsWeapon(3), c.armed);
    }
}

TEST(MenuCommands, TheAssessmentsContinueMovesThroughTheCampaign) {
    // 162 (mission 11) is followed by 211: the second stage's story movie, and the loot goes along.
    CommandRig rig;
    rig.uninstall("112");
    rig.play("111");
    // The rig still has 111 loaded. The mission's index and code are changed by hand, which spares
    // the test from playing up to mission 11.
    rig.scene.mission.missionIndex = 11;
    rig.scene.mission.levelCode = "162";
    // With no objectives left, nothing is unmet, so Continue moves on instead of restarting the
    // mission.
    rig.scene.mission.objectiveKinds.clear();
    // The count is written to the old level's image and read back after 211 has loaded, so it
    // shows the loot surviving the change of level.
    original::CarriedLoot(rig.scene.image()).setWord(Loot::kGrenades, 7);
    rig.scene.menu.difficulty = 0;
    rig.pause("assessment");
    rig.run(Code::NextMission);
    EXPECT_EQ(rig.scene.levelPath, rig.level("211"));
    EXPECT_EQ(rig.scene.movieQueue, (std::deque<std::string>{"S1_2"}));
    EXPECT_EQ(original::CarriedLoot(rig.scene.image()).word(Loot::kGrenades), 7);
    EXPECT_EQ(rig.scene.difficulty, 0u);
    EXPECT_EQ(rig.scene.mission.briefShowing, 1);
    EXPECT_FALSE(rig.scene.menu.menuOpen);

    // Within a stage no movie plays: 111 (mission 0) is followed by 112, taken away here; the
    // campaign then ends without the closing movie.
    rig.play("111");
    rig.scene.mission.objectiveKinds.clear();
    // The stage movie from the first part is still queued and would spoil the check for an empty
    // queue.
    rig.scene.movieQueue.clear();
    rig.pause("assessment");
    rig.run(Code::NextMission);
    EXPECT_TRUE(rig.scene.movieQueue.empty());
    EXPECT_EQ(rig.scene.menu.screen, "main");
    EXPECT_FALSE(rig.scene.menu.gameInProgress);

    // After the last mission (34) the closing movie plays and the main menu opens.
    rig.play("111");
    rig.scene.mission.objectiveKinds.clear();
    // Index 34 has no mission after it. This is the real end of the campaign, so the closing movie
    // is queued, unlike for the missing level above.
    rig.scene.mission.missionIndex = 34;
    rig.pause("assessment");
    rig.run(Code::NextMission);
    EXPECT_EQ(rig.scene.movieQueue, (std::deque<std::string>{"GAMEOVER"}));
    EXPECT_EQ(rig.scene.menu.screen, "main");
    EXPECT_TRUE(rig.scene.menu.menuOpen);
    EXPECT_FALSE(rig.scene.menu.gameInProgress);
}

TEST(MenuCommands, MovieBetweenTheSecondAndThirdStage) {
    CommandRig rig;
    rig.play("111");
    // The same rule as for mission 11, at the next stage boundary: the movie is picked by the pair
    // of stages.
    rig.scene.mission.missionIndex = 21;  // 263, followed by 311
    rig.scene.mission.levelCode = "263";
    rig.scene.mission.objectiveKinds.clear();
    rig.pause("assessment");
    rig.run(Code::NextMission);
    EXPECT_EQ(rig.scene.levelPath, rig.level("311"));
    EXPECT_EQ(rig.scene.movieQueue, (std::deque<std::string>{"S2_3"}));
}

TEST(MenuCommands, SlotRetryAndDisplayCommandsReachTheirOwners) {
    struct Case {
        // For slots the code carries the number: command minus 3 when loading and minus 6 when
        // saving, so 5 means slot 2 to load and 8 means slot 2 to save.
        MenuCommand command;
        fixtures::CallLog modeCalls;
        fixtures::CallLog hostCalls;
        bool menuOpenAfter;
    } cases[] = {
        {3, {"load slot 0"}, {"applyRendererSettings", "clearKeys", "invalidate"}, true},
        {5, {"load slot 2"}, {"applyRendererSettings", "clearKeys", "invalidate"}, true},
        {6, {"save slot 0"}, {"applyRendererSettings", "clearKeys", "invalidate"}, true},
        {8, {"save slot 2"}, {"applyRendererSettings", "clearKeys", "invalidate"}, true},
        {Code::RetryMission,
         {"startSelectedMode"},
         {"applyRendererSettings", "clearKeys", "setMouseCapture 1", "invalidate"},
         false},
        {Code::ApplyDisplayMode, {}, {"applyDisplayMode", "applyRendererSettings", "clearKeys", "invalidate"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CommandRig rig;
        rig.scene.menu.menuOpen = true;
        rig.scene.menu.gameInProgress = true;
        rig.scene.exterminationStage = 2;
        // 99 is neither of the expected values, so a slot operation that was not reached would
        // fail the checks below.
        std::uint32_t levelAtSlot = 99;
        // The stage is noted at the moment of the slot call, because its value after the command
        // would not show what the loader saw.
        rig.host.modes.slotAction = [&](Scene& s) { levelAtSlot = s.exterminationStage; };
        rig.run(c.command);
        EXPECT_EQ(rig.host.modes.calls, c.modeCalls);
        EXPECT_EQ(rig.host.calls, c.hostCalls);
        // FakeModes only logs the restart in this test, so it is the command itself that closes
        // the menu for a retry.
        EXPECT_EQ(rig.scene.menu.menuOpen, c.menuOpenAfter);
        if (c.command >= 3 && c.command <= 5) {
            EXPECT_EQ(levelAtSlot, 0u) << "a campaign slot loads outside Extermination";
        }
        if (c.command >= 6 && c.command <= 8) {
            EXPECT_EQ(levelAtSlot, 2u) << "saving keeps the mode";
        }
    }
}

TEST(MenuCommands, ExterminationCommandsNeedTheMarkerOrTheAchievement) {
    struct Case {
        const char* name;
        MenuCommand command;
        std::function<void(CommandRig&)> setUp;
        fixtures::CallLog modeCalls;
        // This separates a refused command from one that found nothing to load. Continuing without
        // a file and loading an empty slot call no mode but still reach the tail, while locked
        // commands stop before it.
        bool tail;  // the command went on to the common tail
    } cases[] = {
        {"play, locked", Code::PlayExtermination, {}, {}, false},
        {"play with the playtest marker", Code::PlayExtermination,
         [](CommandRig& r) { r.scene.menu.marrowfenPlaytest = true; }, {"loadExtermination 1"}, true},
        {"play with achievement 22", Code::PlayExtermination,
         [](CommandRig& r) { r.scene.menu.achievements.unlocked[22] = true; }, {"loadExtermination 1"}, true},
        {"play with another achievement", Code::PlayExtermination,
         [](CommandRig& r) { r.scene.menu.achievements.unlocked[21] = true; }, {}, false},
        {"continue from level 3", Code::ContinueExtermination,
         [](CommandRig& r) {
             r.scene.menu.marrowfenPlaytest = true;
             // The store says 3 while the menu remembers 4, so "loadExtermination 3" shows which
             // of the two is used.
             r.slots.continueExtermination = 3;
         },
         {"loadExtermination 3"}, true},
        {"continue without a continue file", Code::ContinueExtermination,
         [](CommandRig& r) { r.scene.menu.marrowfenPlaytest = true; }, {}, true},
        {"load slot 2 (level 3)", Code::LoadExterminationSlot + 1,
         [](CommandRig& r) { r.scene.menu.marrowfenPlaytest = true; }, {"loadExtermination 3"}, true},
        {"load the empty slot 1", Code::LoadExterminationSlot,
         [](CommandRig& r) { r.scene.menu.marrowfenPlaytest = true; }, {}, true},
        {"load slot 2 while locked", Code::LoadExterminationSlot + 1, {}, {}, false},
        {"save slot 3 during level 4", Code::SaveExterminationSlot + 2,
         [](CommandRig& r) { r.scene.exterminationStage = 4; }, {"saveMarrowfenSlot 2"}, true},
        {"save outside Extermination", Code::SaveExterminationSlot + 2,
         [](CommandRig& r) { r.scene.menu.marrowfenPlaytest = true; }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        rig.scene.menu.menuOpen = true;
        rig.scene.menu.exterminationContinueLevel = 4;  // stale: the continue file is read again
        // Playing, continuing and loading depend on the marker or achievement 22. Saving depends
        // on the current stage instead: stage 4 may save without the marker, and the marker
        // without a stage may not.
        if (c.setUp) c.setUp(rig);
        rig.run(c.command);
        EXPECT_EQ(rig.host.modes.calls, c.modeCalls);
        // applyRendererSettings serves as the sign of the tail, since the commands that end early
        // do not call it.
        EXPECT_EQ(contains(rig.host.calls, "applyRendererSettings"), c.tail);
    }
}

TEST(MenuCommands, ReplaysPlayAndTheirPhotoFoldersOpen) {
    CommandRig rig;
    Menu& menu = rig.scene.menu;
    // The last name has the stem "..", since its extension starts at the last dot. Used as a
    // folder name it would lead out of the screenshots folder.
    menu.replays = {rig.root.path() / "replays/b.qxr", rig.root.path() / "replays/a.qxr",
                    rig.root.path() / "replays/...qxr"};
    menu.selectedReplay = 1;
    rig.run(Code::WatchReplay);
    // The replay takes over at once: the full log has just these two calls and no tail.
    EXPECT_EQ(rig.host.calls, (fixtures::CallLog{"startReplayPlayback a.qxr", "setMouseCapture 0"}));

    rig.host.calls.clear();
    // This is the host's flag, not the Scene's; the replay is dropped silently, with no call to
    // the host.
    rig.host.coopSession = true;
    rig.run(Code::WatchReplay);
    EXPECT_TRUE(rig.host.calls.empty()) << "no replay while a co-op session exists";

    struct Case {
        const char* name;
        // Index 3 is one past the end of the three replays. It must be ignored without a message.
        std::uint32_t selected;
        bool folderExists;
        bool opens;
        std::wstring status;
        fixtures::CallLog calls;
    } cases[] = {
        {"no photos yet", 1, false, true, L"No screenshots for this replay yet.", {}},
        {"the folder opens", 1, true, true, L"", {"openFolder a"}},
        {"the desktop refuses", 1, true, false, L"Could not open the screenshots folder.", {"openFolder a"}},
        {"a stem that names no folder of its own", 2, true, true, L"No screenshots for this replay yet.", {}},
        {"nothing selected", 3, true, true, L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one rig, so the folder, the log and the status line are reset for each.
        // remove_all accepts a folder that does not exist.
        std::filesystem::remove_all(rig.root.path() / "screenshots");
        // The folder is named after the stem of the replay file, so a.qxr looks for "a".
        if (c.folderExists) std::filesystem::create_directories(rig.root.path() / "screenshots" / "a");
        rig.host.calls.clear();
        rig.host.folderOpens = c.opens;
        menu.statusText.clear();
        menu.selectedReplay = c.selected;
        rig.run(Code::OpenScreenshots);
        // The last but one row has an existing folder and a willing desktop, so its refusal can
        // come only from the stem.
        EXPECT_EQ(menu.statusText, c.status);
        EXPECT_EQ(rig.host.calls, c.calls);
    }
}

// --- failures ---

// A level that fails to load part-way: the error shows on the menu, nothing of the settings
// changed, the half-built level cannot be resumed, and the Scene loads again once the file is
// mended.
TEST(MenuCommandFailures, AFailingLevelLoadLeavesTheSceneLoadableAndTheMenuOpen) {
    CommandRig rig;
    rig.play("122");
    // The Scene has 1 and the menu 2, so the check after the failure can tell whether the new
    // setting leaked into the Scene.
    rig.scene.difficulty = 1;
    Menu& menu = rig.scene.menu;
    menu.difficulty = 2;
    menu.difficultyLocked = false;
    rig.pause("new-difficulty");
    // The file still exists, so the level is found and the load begins, but 32 zero bytes are no
    // level and it fails on the way.
    rig.root.write(rig.level("111").lexically_relative(rig.root.path()), fixtures::Bytes(32, 0));

    rig.run(Code::NewCampaign);
    // ASSERT, because the next lines read errors[0].
    ASSERT_EQ(rig.host.errors.size(), 1u);
    EXPECT_TRUE(rig.host.errors[0].starts_with("menu command failed: ")) << rig.host.errors[0];
    EXPECT_EQ(menu.statusText, std::wstring(rig.host.errors[0].begin(), rig.host.errors[0].end()));
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_FALSE(menu.gameInProgress) << "the level behind the menu was half rebuilt";
    EXPECT_EQ(menu.screen, "main");
    EXPECT_FALSE(menu.difficultyLocked);
    EXPECT_EQ(rig.scene.difficulty, 1u);
    // The command has already switched the path to 111 when the load fails, so it must put the old
    // one back.
    EXPECT_EQ(rig.scene.levelPath, rig.level("122")) << "the old level can be loaded again";
    EXPECT_FALSE(contains(rig.host.calls, "applyRendererSettings")) << "no tail after a failure";

    fixtures::writeGameLevel(rig.root, "111", fixtures::gameLevel("111"));
    // The same command is repeated on the same Scene after the file is mended. The error count
    // stays at 1, so the retry added none.
    rig.run(Code::NewCampaign);
    EXPECT_EQ(rig.host.errors.size(), 1u);
    EXPECT_TRUE(rig.scene.levelLoaded);
    EXPECT_EQ(rig.scene.levelPath, rig.level("111"));
    EXPECT_FALSE(menu.menuOpen);
    rig.scene.mission.briefShowing = 0;
    // With the brief dismissed, thirty ticks run the level. There is no check after them: an
    // exception from state left by the failed load would fail the test.
    for (int step = 0; step < 30; ++step) rig.scene.tick(1.0, 0.0, false);
}

TEST(MenuCommandFailures, AFailingNextMissionAndPasswordPutTheOldLevelBack) {
    CommandRig rig;
    rig.install("211");
    // The broken file is written after install(), which would otherwise overwrite it with a good
    // one.
    rig.root.write(rig.level("211").lexically_relative(rig.root.path()), fixtures::Bytes(32, 0));
    rig.play("111");
    rig.scene.mission.missionIndex = 11;
    rig.scene.mission.levelCode = "134";
    rig.scene.mission.objectiveKinds.clear();
    rig.pause("assessment");
    rig.run(Code::NextMission);
    EXPECT_EQ(rig.host.errors.size(), 1u);
    // The move from mission 11 to 211 would queue a stage movie, so it may be queued only once the
    // load has succeeded.
    EXPECT_TRUE(rig.scene.movieQueue.empty()) << "no story movie for a level that did not load";
    EXPECT_EQ(rig.scene.levelPath, rig.level("111"));
    EXPECT_EQ(rig.scene.menu.screen, "main");

    ProgressSnapshot password;
    password.valid = true;
    password.missionIndex = 12;  // 211, broken
    password.difficulty = 0;
    rig.host.modes.passwords[L"P"] = password;
    // The password carries difficulty 0 and the menu has 2, so a difficulty that was taken over
    // and not restored would show as 0.
    rig.scene.menu.difficulty = 2;
    rig.scene.menu.typedPassword = L"P";
    // The failed mission left no game to resume, so a good level is loaded before the password is
    // tried.
    rig.play("111");
    rig.scene.difficulty = 2;
    rig.pause("password");
    rig.run(Code::CheckPassword);
    EXPECT_EQ(rig.host.errors.size(), 2u);
    EXPECT_EQ(rig.scene.menu.difficulty, 2u) << "the setting stays as it was";
    EXPECT_EQ(rig.scene.difficulty, 2u);
    EXPECT_EQ(rig.scene.levelPath, rig.level("111"));
    EXPECT_TRUE(rig.scene.menu.menuOpen);
}

// A save that fails changes nothing of the game: the menu stays where it was, over the game.
TEST(MenuCommandFailures, AFailingSaveKeepsTheGameAndTheScreen) {
    CommandRig rig;
    rig.play("111");
    rig.pause("save");
    // The exception stands for a save that breaks off inside the modes; the command has to catch
    // it and turn it into a status line.
    rig.host.modes.slotAction = [](Scene&) { throw std::runtime_error("Cannot finish checkpoint save"); };
    rig.run(6);
    EXPECT_EQ(rig.scene.menu.statusText, L"menu command failed: Cannot finish checkpoint save");
    EXPECT_EQ(rig.host.errors, (std::vector<std::string>{"menu command failed: Cannot finish checkpoint save"}));
    EXPECT_TRUE(rig.scene.menu.menuOpen);
    EXPECT_TRUE(rig.scene.menu.gameInProgress);
    // Saving does not touch the level, so the screen and the game are kept. A load that fails
    // half-way ends on the main menu instead.
    EXPECT_EQ(rig.scene.menu.screen, "save");
    EXPECT_TRUE(rig.scene.levelLoaded);

    // A slot that does not read fails before any load: Extermination goes on as it was.
    rig.scene.exterminationStage = 3;
    // The two exceptions carry different messages, so the status text below shows which was
    // thrown. The expected one proves that the stage was already 0 when the slot was asked for.
    rig.host.modes.slotAction = [](Scene& s) {
        if (s.exterminationStage != 0) throw std::logic_error("the slot loads outside Extermination");
        throw std::runtime_error("This slot has no valid native progress save.");
    };
    rig.run(3);
    EXPECT_EQ(rig.scene.menu.statusText, L"menu command failed: This slot has no valid native progress save.");
    // The command sets the stage to 0 for the loader, so it must put the 3 back when the loader
    // throws.
    EXPECT_EQ(rig.scene.exterminationStage, 3u);
    EXPECT_TRUE(rig.scene.menu.gameInProgress);

    // The arena loader's error reaches the menu too, with no tail.
    rig.host.modes.arenaFailure = "Missing arena files for Colony Hive";
    rig.host.calls.clear();
    rig.run(Code::PlayClassicSurvival);
    EXPECT_EQ(rig.scene.menu.statusText, L"menu command failed: Missing arena files for Colony Hive");
    // The log was cleared just before, so it covers this command alone, and even the window calls
    // of a successful arena start are absent.
    EXPECT_TRUE(rig.host.calls.empty());
}

TEST(MenuCommandFailures, TheMessageKeepsItsNonAsciiCharacters) {
    CommandRig rig;
    // The bytes are UTF-8: C3 BC is U+00FC and F0 9F 8E AE is U+1F3AE. Widening byte by byte would
    // turn these six bytes into six wrong characters.
    rig.host.modes.slotAction = [](Scene&) { throw std::runtime_error("Missing asset: /home/j\xC3\xBCrgen/\xF0\x9F\x8E\xAE"); };
    rig.run(6);
    // The escapes let the compiler encode the expected text for its own wchar_t, whether U+1F3AE
    // takes one unit or a surrogate pair.
    EXPECT_EQ(rig.scene.menu.statusText, L"menu command failed: Missing asset: /home/j\u00FCrgen/\U0001F3AE");
}

}  // namespace
}  // namespace morvath
