#include "checks/menus/menu_check_faults.h"

#include "checks/harness/planted_faults.h"
#include "frontend/settings_file.h"
#include "modes/game_mode_commands.h"
#include "modes/save_slot_list.h"

namespace morvath::checks {
namespace {

// Scans the slots below the data root, the player's own user root, whatever user root the
// menu was given.
class PlayerSlotsReader final : public SaveSlotReader {
public:
    void rescanSaveSlots(Menu& menu) override {
        // The reader takes its folder from the menu, so the user root is swapped for the length of
        // the scan and then put back; the menu's other work stays on the profile.
        const std::filesystem::path profile = menu.userRoot;
        menu.userRoot = menu.dataRoot;
        progressSlotReader().rescanSaveSlots(menu);
        menu.userRoot = profile;
    }
    std::wstring campaignSlotLabel(const Menu& menu, std::uint32_t slot) const override {
        return progressSlotReader().campaignSlotLabel(menu, slot);
    }
};

// The game's modes, with slot loads that forget to lock the difficulty.
class UnlockedSlotLoads final : public MenuCommandModes {
public:
    void saveOrLoadSlot(Scene& scene, std::uint32_t slot, bool save) override {
        game().saveOrLoadSlot(scene, slot, save);
        // The real load runs first and the lock is cleared after it, so everything else the slot
        // restores stays in place. Saves pass through unchanged.
        if (!save) scene.menu.difficultyLocked = false;
    }
    void startSelectedMode(Scene& scene) override { game().startSelectedMode(scene); }
    ProgressSnapshot decodePassword(std::wstring_view text) const override { return game().decodePassword(text); }
    std::optional<std::filesystem::path> installedLevelForMission(const Scene& scene,
                                                                  std::string_view code) const override {
        return game().installedLevelForMission(scene, code);
    }
    void loadSurvivalArena(Scene& scene, bool queensRevenge) override { game().loadSurvivalArena(scene, queensRevenge); }
    void loadExtermination(Scene& scene, std::uint32_t level) override { game().loadExtermination(scene, level); }
    void saveMarrowfenSlot(Scene& scene, std::uint32_t slot) override { game().saveMarrowfenSlot(scene, slot); }
    void leaveMode(Scene& scene) override { game().leaveMode(scene); }

private:
    static MenuCommandModes& game() { return gameModeCommands(); }
};

}  // namespace

void plugMenuServices(Menu& menu) {
    menu.services.saveSettings = [](const Menu& m) { saveSettings(m); };
    // An empty function replaces the writer, so the menu still calls it and goes on as if the
    // settings were stored.
    if (faultPlanted("menu-settings-unsaved")) menu.services.saveSettings = [](const Menu&) {};
    // Static because the menu's services keep a plain pointer to it, which must stay valid after
    // this call returns.
    static PlayerSlotsReader playerSlots;
    menu.services.saveSlots = faultPlanted("menu-slots-from-player") ? &playerSlots : &progressSlotReader();
}

MenuCommandModes& checkedGameModes() {
    // Returned by reference, so it has to outlive the call.
    static UnlockedSlotLoads unlocked;
    return faultPlanted("slot-load-unlocked") ? static_cast<MenuCommandModes&>(unlocked) : gameModeCommands();
}

}  // namespace morvath::checks
