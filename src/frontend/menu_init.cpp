/*
 * Prepares a menu for its first use and picks a monitor from a list. initMenu writes the roots,
 * marker flag, save service, monitors and slot scan straight into the menu, then builds the font,
 * models, pictures and settings as locals and moves them in at the end. The user root must be set
 * first, since the marker test and the settings path are built from it.
 */
#include "frontend/menu_init.h"

#include "frontend/menu_navigation.h"
#include "frontend/menu_pictures.h"
#include "frontend/settings_file.h"
#include "platform/system/read_file.h"

namespace morvath {

void initMenu(Menu& menu, const std::filesystem::path& dataRoot, const std::filesystem::path& userRoot) {
    menu.dataRoot = dataRoot;
    menu.userRoot = userRoot.empty() ? dataRoot : userRoot;
    menu.marrowfenPlaytest = plat::regularFileOpens(menu.userRoot / kMarrowfenPlaytestMarker);
    if (!menu.services.saveSettings) menu.services.saveSettings = [](const Menu& m) { saveSettings(m); };
    menu.monitors = menu.services.enumerateMonitors ? menu.services.enumerateMonitors()
                                                    : std::vector<plat::MonitorInfo>{};
    rescanSaveSlots(menu);

    // Loaded aside and moved in together, so a failed start-up leaves none of them half-replaced.
    BitmapFont font;
    font.loadFontBundle(dataRoot);
    InventoryModels models;
    models.load(dataRoot);
    MenuPictures pictures = loadMenuPictures(dataRoot);
    // Copies just the settings base of the menu, so loading starts from the values already in
    // memory.
    MenuSettings settings = menu;
    const bool settingsUnreadable =
        loadSettings(settings, settingsPath(menu.userRoot)) == plat::FileReadStatus::unreadable;

    menu.menuFont = std::move(font);
    menu.inventoryModels = std::move(models);
    menu.menuPictures = std::move(pictures.pictures);
    menu.menuBackdrop = std::move(pictures.backdrop);
    // The cast limits the assignment to the settings base and leaves the rest of the menu
    // untouched.
    static_cast<MenuSettings&>(menu) = std::move(settings);
    menu.settingsFileUnreadable = settingsUnreadable;
}

std::size_t findMonitorIndex(const std::vector<plat::MonitorInfo>& monitors, const std::string& monitorDevice) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].id == monitorDevice) return i;
    }
    // Runs after the whole id search has failed, so a match at index 2 beats a primary monitor at
    // index 0.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].primary) return i;
    }
    return 0;
}

}  // namespace morvath
