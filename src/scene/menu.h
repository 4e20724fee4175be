#pragma once
// The front end's one object, held by the Scene: the screen shown and the stack below it, the
// flags that tell the rest of the program whether the menu is open and a game is loaded behind
// it, the fields other subsystems leave for the screens, the player's settings, and the menu's
// pictures and font. Plain data: the front-end library above the Scene operates on it (opening
// screens, moving between them, reading and writing settings.cfg) and paints it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/video/monitor_info.h"
#include "render/bitmap_font.h"
#include "render/inventory_models.h"
#include "scene/achievement_store.h"
#include "scene/menu_settings.h"
#include "scene/survival_run.h"
#include "world/mission/mission.h"

namespace morvath {

struct Menu;
struct LevelPack;
class MenuPageTexts;

// A screen's name, compared exactly ("main", "options", "pause", "results", ...). A name no
// screen knows shows a single "Back" row.
using ScreenId = std::string;

// A screen below the current one and the row that was selected on it.
struct ScreenEntry {
    ScreenId screen;
    std::uint32_t selectedRow = 0;
};

// A menu picture: width x height ARGB pixels (alpha in the top byte), rows from the top.
struct MenuPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// The player's campaign and Extermination slots as the menu lists them. The saves code implements
// this; the menu reaches it through MenuServices, since that code sits beside the front end.
class SaveSlotReader {
public:
    virtual ~SaveSlotReader() = default;
    // Recomputes `continueSlot` and `continueLevel` from the slots under the menu's roots.
    virtual void rescanSaveSlots(Menu& menu) = 0;
    // The entry label of campaign slot 0..2 on the load and save screens.
    virtual std::wstring campaignSlotLabel(const Menu& menu, std::uint32_t slot) const = 0;
    // The Extermination level 1..4 stored in Marrowfen slot 0..2; 0 when the slot holds none. A
    // reader without the Extermination files sees every slot empty.
    virtual std::uint32_t readMarrowfenSlotLevel(const Menu&, std::uint32_t) const { return 0; }
    // The entry label of Marrowfen slot 0..2 on the Extermination load and save screens.
    virtual std::wstring marrowfenSlotLabel(const Menu&, std::uint32_t slot) const {
        return L"Slot " + std::to_wstring(slot + 1) + L" - Empty";
    }
    // The Extermination level 2..4 that can be continued, 0 when none.
    virtual std::uint32_t exterminationContinueLevel(const Menu&) const { return 0; }
};

// What the menu asks of the platform and of its neighbours. A menu without them still works:
// no slot can be continued, the monitor list stays empty and the settings are not written.
struct MenuServices {
    // Times the results reveal; the Scene hands the menu its own clock.
    std::shared_ptr<const plat::MillisecondClock> clock = std::make_shared<plat::SteadyMillisecondClock>();
    SaveSlotReader* saveSlots = nullptr;  // not owned
    std::function<std::vector<plat::MonitorInfo>()> enumerateMonitors;
    // Writes the settings to settings.cfg for the game modes, which sit beside the front end; the
    // menu's start-up plugs in the front end's writer. Empty: the settings stay in memory.
    std::function<void(const Menu&)> saveSettings;
    // The recorded Survival runs, in file order, from the game modes. Empty: no runs are listed.
    std::function<std::vector<SurvivalRun>(const Menu&)> readSurvivalHistory;
    // Reads an arena folder's level.txt into `pack` (false when it is missing or invalid): the
    // game modes' reader, for the Survival arena preview. Empty: no arena can be previewed.
    std::function<bool(const std::filesystem::path& folder, LevelPack& pack)> loadLevelPack;
    // The statistics pages' texts the game modes make (scene/menu_page_texts.h); not owned. Null:
    // the pages show what the menu holds, without titles, points or run summaries.
    const MenuPageTexts* pageTexts = nullptr;
};

struct Menu : MenuSettings {
    AchievementStore achievements;
    // settings.cfg was there at start-up but could not be read (a folder, a pipe, a huge file): the
    // settings are the defaults, and the file is left as it is for the whole session.
    bool settingsFileUnreadable = false;

    bool marrowfenPlaytest = false;         // the playtest marker exists: Extermination is offered
    std::uint32_t achievementBrowseId = 1;  // 1..101, shown on "achievements"

    // Browsing lists and their positions; the readers that fill them replace them whole.
    std::vector<std::filesystem::path> replays;  // sorted, greatest name first
    std::uint32_t selectedReplay = 0;
    std::vector<std::uint32_t> unlockedAchievementIds;  // ascending
    std::uint32_t achievementPosition = 0;

    std::uint32_t survivalArena = 0;  // 0 Colony Hive, 1 Foundry Lair, 2 Derelict Lair; also co-op's
    std::uint32_t skullMask = 0;      // bit i: Skull i is on for the next Survival run
    std::uint32_t historyPosition = 0;
    std::vector<SurvivalRun> survivalHistory;  // file order
    std::vector<std::wstring> survivalResultLines;  // "survival results": the summary of the run that ended

    // Co-op state, written by the co-op runtime and read by the screens.
    bool coopActive = false;
    bool coopHost = false;
    bool coopReady = false;         // the guest has declared Ready
    bool coopCampaignOver = false;  // "coop-results" then offers only the return to the lobby
    std::uint32_t coopDifficulty = 1;
    std::uint32_t coopMode = 0;     // 0 campaign, 1 Classic Survival, 2 Dirov'i Ravoder
    std::wstring coopLobbyText;
    std::wstring coopScoresText;
    std::wstring coopHostAddress = L"127.0.0.1";
    std::wstring coopPortText = L"27871";
    std::wstring pastedInvitation;
    std::int32_t coopEditField = -1;  // the field being typed: -1 none, 0 host address, 1 port

    std::vector<plat::MonitorInfo> monitors;

    bool padInputActive = false;  // the last menu input came from the pad: the painter shows pad hints
    std::uint8_t padFamily = 0;   // button names: 0 Xbox, 1 PlayStation

    std::int32_t continueSlot = -1;  // the campaign slot "Continue" resumes, -1 none
    std::string continueLevel;       // its mission id, empty when none
    std::uint32_t exterminationContinueLevel = 0;  // 2..4, 0 none
    bool exterminationActive = false;              // an Extermination level is being played
    std::uint32_t lastExterminationLevel = 0;

    std::int32_t menuSound = -1;  // after the current command: -1 none, 0 move, 1 select

    std::vector<std::uint32_t> msaaChoices = {0, 2, 4, 8};  // what the graphics screen steps `msaa` through
    std::int32_t padRebindAction = -1;  // the PadAction waiting for a button, -1 none
    bool testVibration = false;         // a test rumble is wanted; the pad code takes it

    bool difficultyLocked = false;  // the running campaign or mode fixes the difficulty
    bool menuOpen = false;          // the menu is shown and takes the input; no simulation runs
    bool gameInProgress = false;    // a level or mode is loaded behind the menu

    // Mission results, shown by "results" and "assessment".
    std::array<std::uint32_t, 3> results{};  // kills, secrets, objectives in percent, 0..100
    std::uint64_t resultsOpenedAt = 0;       // clock milliseconds when "results" opened
    bool resultsRevealed = false;            // a key has revealed the full results
    bool missionPassed = true;
    std::uint32_t passThreshold = 0;         // the objectives percentage the mission needed

    std::wstring controllerName = L"No controller connected";
    std::wstring statusText;   // a footer line in place of the help line; navigation empties it
    std::wstring missionText;  // the "mission" screen's text
    std::wstring typedPassword;
    std::wstring levelPassword;  // the next mission's password, written when a level's exit is taken

    // Cheats: the Scene reads them each tick of the solo campaign, `weaponsGranted` at each load.
    bool cheatsUnlocked = false;
    bool playerIndestructible = false;
    bool unlimitedAmmunition = false;
    bool walkThroughWalls = false;
    bool weaponsGranted = false;
    std::uint32_t startingLevel = 0;  // mission index 0..34 a new campaign starts on

    // The pause snapshot, by weapon k: 0 pistol, 1 shotgun, 2 carbine, 3 autogun, 4 flamethrower.
    std::array<std::uint32_t, 5> weaponAmmo{};
    std::array<std::uint32_t, 5> weaponClips{};  // 0 for the shotgun and the flamethrower
    std::array<bool, 5> weaponOwned{};
    std::uint32_t selectedWeapon = 0;
    std::uint32_t batteries = 0;

    std::uint32_t selectedRow = 0;  // on "credits" the scroll offset in rows
    ScreenId screen = "main";

    // The automap copy: the level grid as the last capture saw it, shown on "map", "mission" and
    // the pause screen's Mission row. Cells are flags (frontend/painter/automap.h), grid row 0
    // first; without the Auto Mapper the size is 0 and there are no cells.
    std::uint32_t automapWidth = 0;
    std::uint32_t automapHeight = 0;
    std::uint32_t automapPlayerX = 0;  // the player's column and grid row
    std::uint32_t automapPlayerY = 0;
    std::uint32_t automapAngle = 0;    // the player's yaw, 4096 to a turn
    bool automapValid = false;         // the Auto Mapper was carried at the capture
    std::vector<std::uint8_t> automapCells;

    std::filesystem::path userRoot;  // decompilation/user/... lies below it
    std::filesystem::path dataRoot;  // the installation root, holding GameData
    BitmapFont menuFont;
    InventoryModels inventoryModels;
    std::array<MenuPicture, 2> menuPictures;  // 0 behind "main", 1 behind the other screens
    MenuPicture menuBackdrop;                 // darkened, behind the result pages
    // The Survival arena previews by arena: a cache the painter fills the first time it shows an
    // arena, hence mutable. Width 0: not built yet; width 1 without pixels: the build failed and
    // is not tried again.
    mutable std::array<MenuPicture, 3> arenaPreviews;

    std::int32_t keyRebindAction = -1;  // the KeyAction waiting for a key, -1 none
    std::vector<ScreenEntry> screenStack;  // the screens below the current one, last pushed on top

    MenuServices services;
};

// The screens the world opens. The front end implements it on the Scene's menu.
class MenuScreens {
public:
    virtual ~MenuScreens() = default;
    virtual void openResults(const MissionStats& stats, bool passed, std::uint32_t passThreshold) = 0;
    virtual void openMain(bool gameInProgress) = 0;
};

}  // namespace morvath
