// --password-self-test: level passwords, the password screen, the cheat codes and the status
// panel's redraw areas.

#include "checks/modes/password_check.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "checks/harness/check_menu_host.h"
#include "checks/harness/preview.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/report_files.h"
#include "checks/modes/campaign_check_faults.h"
#include "frontend/commands/menu_commands.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "modes/level_password.h"
#include "original/player/carried_loot.h"

namespace morvath::checks {
namespace {

using Loot = original::CarriedLootLayout;

// Proves the password code from the codec outwards, and the first fact that fails throws its
// sentence and ends the run. passwordSelfTest loads a level, then hands the same MenuCommandModes
// to the codec checks and to the password screen, so the decoder proved in the first is the one
// the screen uses in the second. passwordFixture feeds both: its state is encoded, typed in key by
// key and looked for in the running scene. The screen part leaves every cheat on, so statusPanel,
// which runs last, starts from a new menu and a fresh load. The report is written only once all of
// them have returned.
constexpr const char* kFirstLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";
constexpr const char* kProfileFolder = "password_menu_fixture";
// The three bounds of the round trip: indices run 0..34, 0..2 and 0..4, which makes 35 * 3 * 5 =
// 525 passwords. kPasswordRoundTrips in the header spells out the same product for the report, so
// change both together.
constexpr std::uint32_t kMissions = 35;
constexpr std::uint32_t kDifficulties = 3;
constexpr std::uint32_t kWeapons = 5;
constexpr std::uint32_t kPistol = 0;

// The cheat codes of the console game in the order they are typed; the last is the level-jump
// prefix with level 03.
constexpr const wchar_t* kCheatCodes[] = {L"7WQMZ4RXHK2VYJ8FTDL", L"KR4ZPWM6QXVB", L"HJ7QWNZ2FMP", L"ZK8RWQ3MXTJV",
                                          L"XJ3KW03"};
// Has to agree with the digits that end the last cheat code: 03 there, 3 here.
constexpr std::uint32_t kJumpLevel = 3;

// The status panel's two areas (inclusive columns and rows of the 320 x 240 panel).
struct PanelArea {
    std::uint32_t left, top, right, bottom;
};
// The two areas share no pixel (columns 215..319 against 0..149), so a change in one can't be
// mistaken for a change in the other.
constexpr PanelArea kHealthArea{215, 0, 319, 149};
constexpr PanelArea kAmmoArea{0, 200, 149, 239};
// A pixel of the health counter's black backing.
constexpr std::uint32_t kBackingX = 215;
// Column 215, row 19 lies on the left edge of kHealthArea.
constexpr std::uint32_t kBackingY = 19;
constexpr std::uint32_t kColourBits = 0x00FFFFFF;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

// Compares field by field and asks for valid on the decoded side only, because passwordFixture
// doesn't set it on the state that gets encoded.
bool sameSnapshot(const ProgressSnapshot& decoded, const ProgressSnapshot& encoded) {
    return decoded.valid && decoded.loot == encoded.loot && decoded.missionIndex == encoded.missionIndex &&
           decoded.difficulty == encoded.difficulty && decoded.weapon == encoded.weapon;
}

// True at the first differing pixel within the area, edges included. Both pictures are row by row,
// so column 215 of row 19 is at 19 * 320 + 215 = 6295. A picture too small for the area makes at()
// throw instead of reading past its end.
bool changedIn(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after, PanelArea area) {
    for (std::uint32_t y = area.top; y <= area.bottom; ++y) {
        for (std::uint32_t x = area.left; x <= area.right; ++x) {
            const std::size_t at = std::size_t{y} * KelvarinWeapons::kPanelWidth + x;
            if (before.at(at) != after.at(at)) return true;
        }
    }
    return false;
}

void passwordScreen(CheckRun& run, MenuCommandModes& modes) {
    Scene& scene = run.scene;
    Menu& menu = scene.menu;
    // Emptied first: a settings file an earlier run left would change what the screen shows.
    initMenu(menu, scene.root, freshPrivateFolder(scene.root, kProfileFolder));
    openMain(menu, false);
    // Set after openMain, so that the main menu it opens doesn't replace the password screen.
    menu.screen = "password";
    menu.typedPassword.clear();
    capturePreview(run, run.reports() / "password-empty-preview.bmp");
    typeChar(menu, 'B');
    capturePreview(run, run.reports() / "password-partial-preview.bmp");
    // Takes the preview's B away again. Left in, it would stand in front of the fixture's password
    // and the submission below would be of a different text.
    handleKey(menu, MenuKey::Backspace);

    const ProgressSnapshot fixture = passwordFixture();
    for (const wchar_t symbol : encodePassword(fixture)) typeChar(menu, static_cast<std::uint16_t>(symbol));
    // Enter only hands back the command. Nothing is loaded until runMenuCommand gets it below, so
    // the key and the command are proved separately.
    require(handleKey(menu, MenuKey::Enter) == MenuCommandCode::CheckPassword, "Password menu submission missing");

    CheckMenuHost host(modes);
    runMenuCommand(scene, host, MenuCommandCode::CheckPassword);
    const original::CarriedLoot loot(scene.image());
    // 123 and 333 are the health and fuel that passwordFixture sets. 333 needs both bytes of its
    // word: with the high byte lost it would read 77.
    require(scene.mission.missionIndex == fixture.missionIndex && scene.mission.briefShowing != 0 &&
                scene.difficulty == fixture.difficulty && scene.player.health == 123 &&
                loot.word(Loot::kFlamethrowerFuel) == 333,
            "Password menu did not load original campaign/inventory");

    for (const wchar_t* code : kCheatCodes) {
        // Screen and text are set afresh for each code, so none depends on what the command before
        // it left there. The codes go in directly, since typing was proved above.
        menu.screen = "password";
        menu.typedPassword = code;
        runMenuCommand(scene, host, MenuCommandCode::CheckPassword);
        require(menu.statusText == L"CHEATS ACTIVATED", "Original PS1 cheat code rejected");
    }
    // Checked after the loop because the effects add up on one menu: each code contributes its
    // own, and the starting level comes from the last.
    require(menu.cheatsUnlocked && menu.playerIndestructible && menu.unlimitedAmmunition &&
                menu.startingLevel == kJumpLevel,
            "Original cheat effects missing");
}

void statusPanel(Scene& scene) {
    // A default menu has every cheat off, so the shot below spends its round.
    scene.menu = Menu();
    scene.load(false);
    const original::PlayerControlMemory image = scene.image();
    const original::CarriedLoot loot(image);
    KelvarinWeapons& weapons = scene.weapons;
    loot.setWord(Loot::kPistolRounds, 15);
    // The rounds were written straight into the loot memory, so the weapons must take them up
    // before the panel is composed. The same call follows the shot.
    weapons.refreshRounds();
    const std::vector<std::uint32_t> loaded = weapons.composeStatusPanel().pixels;
    const std::uint32_t health = weapons.panelHealth;

    // A scene without enemies fails here with the same sentence, as the && stops before the null
    // pointer is used.
    require(scene.enemies && scene.enemies->fireWeapon(scene.player.x, scene.player.y, scene.player.z, scene.playerYaw,
                                                       0, kPistol, 0),
            "HUD shot fixture failed");
    weapons.refreshRounds();
    const std::vector<std::uint32_t> fired = weapons.composeStatusPanel().pixels;
    require(weapons.panelHealth == health, "Firing changed health HUD value");
    // Both halves are needed: the ammo area must differ, and the health area must be the same
    // pixel for pixel.
    require(changedIn(loaded, fired, kAmmoArea) && !changedIn(loaded, fired, kHealthArea),
            "Firing changed upper-right health instead of lower-left ammo");

    // Compared with the picture after the shot, not the first one, so the ammo change already made
    // doesn't count here. The subtraction is unsigned and relies on the loaded level starting with
    // at least 10 health.
    loot.setHealth(static_cast<std::int16_t>(health - 10));
    const std::vector<std::uint32_t> hurt = weapons.composeStatusPanel().pixels;
    require(changedIn(fired, hurt, kHealthArea) && !changedIn(fired, hurt, kAmmoArea),
            "Damage changed ammo display instead of health display");
    require(weapons.panelHealth == health - 10, "Damage did not update health HUD");

    const std::vector<std::uint32_t> again = weapons.composeStatusPanel().pixels;
    // The mask drops alpha, so black counts whatever the pixel's opacity.
    require((again.at(kBackingY * KelvarinWeapons::kPanelWidth + kBackingX) & kColourBits) == 0,
            "Health backing is not black");
}

}  // namespace

// kFixturePassword belongs to exactly these values, and passwordScreen repeats the health and the
// fuel as numbers. A change here means working out the password again and changing those two.
ProgressSnapshot passwordFixture() {
    ProgressSnapshot snapshot;
    snapshot.missionIndex = 24;
    snapshot.difficulty = 1;
    snapshot.weapon = 3;
    // Stores a word low byte first: 333 is 0x014D, so 0x4D goes to field and 0x01 to field + 1.
    const auto set = [&](std::uint32_t field, std::uint16_t value) {
        snapshot.loot[field] = static_cast<std::uint8_t>(value);
        snapshot.loot[field + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    // One byte, so it is written without set; 0x7C has bits 2 to 6 on.
    snapshot.loot[Loot::kFlags] = 0x7C;  // the five weapons owned
    set(Loot::kHealth, 123);
    set(Loot::kArmour, 72);
    set(Loot::kPistolRounds, 7);
    set(Loot::kPistolClips, 2);
    set(Loot::kShotgunShells, 12);
    set(Loot::kCarbineRounds, 88);
    set(Loot::kCarbineClips, 3);
    set(Loot::kGrenades, 15);
    set(Loot::kFlamethrowerFuel, 333);
    set(Loot::kAutogunRounds, 99);
    set(Loot::kAutogunClips, 4);
    set(Loot::kSeismicCharges, 5);  // the password's item counter
    return snapshot;
}

void passwordCodecChecks(const MenuCommandModes& modes) {
    const ProgressSnapshot fixture = passwordFixture();
    // The round trip below can't replace this fact: an encoder and a decoder with the same mistake
    // would still agree with each other, but not with a fixed password.
    require(encodePassword(fixture) == kFixturePassword, "Password differs from original PS1 0x80047584 oracle");

    ProgressSnapshot snapshot = fixture;
    for (std::uint32_t mission = 0; mission < kMissions; ++mission) {
        for (std::uint32_t difficulty = 0; difficulty < kDifficulties; ++difficulty) {
            for (std::uint32_t weapon = 0; weapon < kWeapons; ++weapon) {
                snapshot.missionIndex = mission;
                snapshot.difficulty = difficulty;
                snapshot.weapon = weapon;
                std::wstring password = encodePassword(snapshot);
                require(sameSnapshot(modes.decodePassword(password), snapshot),
                        "Original password did not restore packed state");
                // The choice guarantees a different symbol: a leading T becomes B, a leading B
                // becomes C. Always writing B would leave some passwords intact, and those would
                // rightly decode as valid.
                password[0] = password[0] == L'B' ? L'C' : L'B';
                require(!modes.decodePassword(password).valid, "Password checksum failed to reject corruption");
            }
        }
    }
}

// The values are fixed text, true only because a failed fact throws before the report is built.
// The 5 is the length of kCheatCodes and has to follow it.
std::string passwordChecksReport() {
    return compactReport({{"status", jsonString("passed")},
                          {"round_trip_profiles", std::to_string(kPasswordRoundTrips)},
                          {"native_ps1_oracle", "true"},
                          {"cheat_codes", "5"},
                          {"hud_shot_wiring", "true"}});
}

int passwordSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    MenuCommandModes& modes = checkedPasswordModes();
    scene.levelPath = scene.root / kFirstLevel;
    scene.load(false);
    passwordCodecChecks(modes);
    passwordScreen(run, modes);
    statusPanel(scene);
    writeReport(run.reports() / "password_checks.json", passwordChecksReport());
    return 0;
}

}  // namespace morvath::checks
