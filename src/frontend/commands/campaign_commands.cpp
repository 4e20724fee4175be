/*
 * Carries out the menu's campaign commands: starting a campaign, going on to the next mission, and
 * acting on typed codes and passwords. The paths that choose a new level here set it and the
 * difficulty inside startLevel, which puts the old choices back if loading throws. What depends on
 * a loaded level, such as carried loot, the mission brief and closing the menu, follows only after
 * that call returns.
 */
#include "frontend/commands/campaign_commands.h"

#include <array>
#include <stdexcept>
#include <string>

#include "frontend/menu_navigation.h"
#include "original/pickups/pickup_award.h"
#include "world/mission/mission.h"

namespace morvath {

namespace {

// Missions count from 0, so this must stay one below kMissionCount.
constexpr std::uint32_t kLastMission = 34;
constexpr std::uint32_t kMissionCount = 35;
constexpr std::uint16_t kWeaponCount = 5;
constexpr std::uint16_t kGrantedRounds = 100;
constexpr std::uint16_t kGrantedClips = 10;
constexpr std::uint32_t kGimmeWeaponsRow = 2;
constexpr std::wstring_view kCheatsActivated = L"CHEATS ACTIVATED";

// A cheat code and the cheat it switches on besides `cheatsUnlocked` (none for the first).
struct CheatCode {
    std::wstring_view text;
    bool Menu::*cheat;
};
// Kept in upper case because enterPassword raises the typed text before comparing; an entry with a
// small letter a to z could not match.
constexpr std::array<CheatCode, 5> kCheatCodes = {{
    {L"7WQMZ4RXHK2VYJ8FTDL", nullptr},
    {L"KR4ZPWM6QXVB", &Menu::weaponsGranted},
    {L"HJ7QWNZ2FMP", &Menu::unlimitedAmmunition},
    {L"ZK8RWQ3MXTJV", &Menu::playerIndestructible},
    {L"QW5ZRM", &Menu::walkThroughWalls},
}};

std::wstring upperCased(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return upper;
}

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The mission a starting-level code names, when `text` is one.
std::optional<std::uint32_t> startingLevelOf(std::wstring_view text) {
    // The exact length is what keeps the two digit reads below inside the text.
    if (text.size() != kStartingLevelPrefix.size() + 2 || !text.starts_with(kStartingLevelPrefix)) return std::nullopt;
    const wchar_t tens = text[kStartingLevelPrefix.size()];
    const wchar_t ones = text[kStartingLevelPrefix.size() + 1];
    if (!isDigit(tens) || !isDigit(ones)) return std::nullopt;
    const auto mission = static_cast<std::uint32_t>((tens - L'0') * 10 + (ones - L'0'));
    // Digits 07 give mission 7 and 34 is the highest accepted. With 35 or more the text is no
    // starting-level code, and enterPassword goes on to try it as a password.
    if (mission >= kMissionCount) return std::nullopt;
    return mission;
}

// The installed level of campaign mission `order`, by the image's mission tables.
std::optional<std::filesystem::path> missionLevel(Scene& scene, const MenuCommandModes& modes, std::uint32_t order) {
    return modes.installedLevelForMission(scene, missionLevelCode(scene.image(), order, kMenuMissionNameLimit));
}

void giveAllWeapons(Scene& scene) {
    for (std::uint16_t weapon = 0; weapon < kWeaponCount; ++weapon) {
        original::givePickup(scene.image(), weapon, kGrantedRounds, kGrantedClips);
    }
    // Called once, after the last grant has changed the image.
    scene.weapons.refreshRounds();
}

// A campaign level starts: the menu closes over it and the mission brief shows first.
void beginPlay(Scene& scene) {
    scene.mission.briefShowing = 1;
    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
}

}  // namespace

// Runs `start` and, if it throws, restores the five choices saved here before passing the
// exception on. A start that sets another such field needs it added to both halves, or a failed
// load would leave the new value behind.
void startLevel(Scene& scene, const std::function<void()>& start) {
    const std::filesystem::path levelPath = scene.levelPath;
    const std::uint32_t difficulty = scene.difficulty;
    const std::uint32_t exterminationLevel = scene.exterminationStage;
    const std::uint32_t chosenDifficulty = scene.menu.difficulty;
    const bool locked = scene.menu.difficultyLocked;
    try {
        start();
    } catch (...) {
        scene.levelPath = levelPath;
        scene.difficulty = difficulty;
        scene.exterminationStage = exterminationLevel;
        scene.menu.difficulty = chosenDifficulty;
        scene.menu.difficultyLocked = locked;
        throw;
    }
}

void startNewCampaign(Scene& scene, const MenuCommandModes& modes) {
    Menu& menu = scene.menu;
    startLevel(scene, [&] {
        scene.exterminationStage = 0;
        scene.difficulty = menu.difficulty;
        menu.difficultyLocked = true;
        scene.levelPath = scene.root / kFirstCampaignLevel;
        // Starting level 0 leaves the first campaign level in place, as does a chosen mission
        // whose level is not installed.
        if (menu.cheatsUnlocked && menu.startingLevel != 0) {
            if (const auto level = missionLevel(scene, modes, menu.startingLevel)) scene.levelPath = *level;
        }
        scene.load(false);
    });
    // Not reached when the load throws, so the menu then stays as it was.
    beginPlay(scene);
}

// Returns false when the objectives were not met and the selected mode was started again. True
// covers both the next level and the return to the main menu.
bool continueCampaign(Scene& scene, MenuCommandModes& modes) {
    Menu& menu = scene.menu;
    if (!scene.mission.objectivesMet()) {
        modes.startSelectedMode(scene);
        menu.menuOpen = false;
        return false;
    }
    const std::string code = scene.mission.nextMissionCode();
    const auto level = modes.installedLevelForMission(scene, code);
    if (!level) {
        // A missing next level is the campaign's end only after the last mission; after an earlier
        // one the main menu opens without the movie.
        if (scene.mission.missionIndex == kLastMission) scene.queueMovie("GAMEOVER");
        openMain(menu, false);
        return true;
    }
    // Code, loot and weapon are copied before the load, which brings in the next mission's state;
    // they are needed again afterwards.
    const std::string previousCode = scene.mission.levelCode;
    const original::CarriedLootBlock loot = scene.carriedLoot();
    const std::uint32_t weapon = scene.weapons.weapon;
    startLevel(scene, [&] {
        scene.levelPath = *level;
        scene.difficulty = menu.difficulty;
        scene.load(false);
    });
    scene.applyCarriedLoot(loot, weapon);
    // Queued once the level is in, so a level that fails to load leaves no movie waiting.
    if (!code.empty() && (previousCode.empty() || code[0] != previousCode[0])) {
        // The first character of the code tells the part of the campaign, and a change in it
        // queues a movie: a new code starting with 2 gives S1_2, another start gives S2_3. An
        // empty previous code counts as a change.
        scene.queueMovie(code[0] == '2' ? "S1_2" : "S2_3");
    }
    scene.mission.briefShowing = 1;
    menu.menuOpen = false;
    return true;
}

// Tries the text as a cheat code, then as a starting-level code, and last as a progress password.
// The first match ends the search, and the typed text stays in the field when nothing matches.
void enterPassword(Scene& scene, const MenuCommandModes& modes) {
    Menu& menu = scene.menu;
    const std::wstring text = upperCased(menu.typedPassword);
    for (const CheatCode& code : kCheatCodes) {
        if (text != code.text) continue;
        menu.cheatsUnlocked = true;
        if (code.cheat != nullptr) menu.*code.cheat = true;
        // A level is always loaded in play; before the first one there is nothing to arm yet, and
        // every level start gives the weapons again.
        if (code.cheat == &Menu::weaponsGranted && scene.levelLoaded) giveAllWeapons(scene);
        menu.statusText = kCheatsActivated;
        menu.typedPassword.clear();
        return;
    }
    if (const auto mission = startingLevelOf(text)) {
        menu.cheatsUnlocked = true;
        menu.startingLevel = *mission;
        menu.statusText = kCheatsActivated;
        menu.typedPassword.clear();
        return;
    }

    const ProgressSnapshot password = modes.decodePassword(text);
    if (!password.valid) {
        menu.statusText = L"INVALID PASSWORD";
        return;
    }
    const auto level = missionLevel(scene, modes, password.missionIndex);
    // Thrown before startLevel is entered, so level, difficulty and stage are still the old ones.
    if (!level) throw std::runtime_error("Password level unavailable");
    startLevel(scene, [&] {
        scene.levelPath = *level;
        // A password starts a campaign level, never an Extermination one.
        scene.exterminationStage = 0;
        scene.difficulty = password.difficulty;
        // The menu's difficulty is set along with the Scene's, because continueCampaign takes the
        // next level's difficulty from the menu.
        menu.difficulty = password.difficulty;
        menu.difficultyLocked = true;
        scene.load(false);
    });
    scene.applyCarriedLoot(password.loot, password.weapon);
    beginPlay(scene);
}

void cheatAction(Scene& scene) {
    Menu& menu = scene.menu;
    // Does nothing during a Survival run, on an Extermination level or with another row selected.
    if (scene.survival.runActive || scene.exterminationStage != 0 || menu.selectedRow != kGimmeWeaponsRow) return;
    menu.weaponsGranted = true;
    giveAllWeapons(scene);
}

}  // namespace morvath
