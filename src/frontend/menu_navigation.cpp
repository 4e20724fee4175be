/*
 * Moves the menu between its screens and forwards save-slot questions to an optional service.
 * openMain resets the navigation state, and openPause and openResults call it before naming their
 * own screen. pushScreen and popScreen keep the way back in screenStack, each entry holding a
 * screen and its selected row. The slot functions fall back to fixed empty answers when no service
 * is plugged in.
 */
#include "frontend/menu_navigation.h"

#include <algorithm>

namespace morvath {

namespace {

constexpr std::uint32_t kHighestPercent = 100;

}  // namespace

std::uint64_t nowMs(const Menu& menu) { return menu.services.clock ? menu.services.clock->tickMs() : 0; }

void openMain(Menu& menu, bool gameInProgress) {
    rescanSaveSlots(menu);
    menu.padRebindAction = -1;
    menu.menuOpen = true;
    menu.gameInProgress = gameInProgress;
    menu.screen = "main";
    menu.selectedRow = 0;
    menu.keyRebindAction = -1;
    menu.screenStack.clear();
    menu.statusText.clear();
}

void openPause(Menu& menu) {
    openMain(menu, true);
    // Must follow openMain, which sets the screen to "main".
    menu.screen = menu.coopActive ? "coop-pause" : "pause";
}

void openResults(Menu& menu, const MissionStats& stats, bool passed, std::uint32_t passThreshold) {
    menu.missionPassed = passed;
    menu.passThreshold = passThreshold;
    openMain(menu, true);
    menu.screen = "results";
    // A percentage above the limit is cut, so 130 is stored as 100.
    menu.results = {std::min(stats.killPercent, kHighestPercent), std::min(stats.secretPercent, kHighestPercent),
                    std::min(stats.objectivePercent, kHighestPercent)};
    menu.resultsOpenedAt = nowMs(menu);
    menu.resultsRevealed = false;
}

bool resultsReady(const Menu& menu) {
    // Without a clock both times are 0, so the wait never ends by itself and a reveal is needed.
    return menu.resultsRevealed || nowMs(menu) - menu.resultsOpenedAt >= kResultsRevealMs;
}

void pushScreen(Menu& menu, const ScreenId& id) {
    // The current screen and row are saved before the next lines overwrite them.
    menu.screenStack.push_back({menu.screen, menu.selectedRow});
    menu.screen = id;
    menu.selectedRow = 0;
    menu.statusText.clear();
}

void popScreen(Menu& menu) {
    menu.keyRebindAction = -1;
    menu.statusText.clear();
    if (!menu.screenStack.empty()) {
        // Moved out before pop_back destroys the entry.
        ScreenEntry below = std::move(menu.screenStack.back());
        menu.screenStack.pop_back();
        menu.screen = std::move(below.screen);
        menu.selectedRow = below.selectedRow;
    } else if (menu.gameInProgress) {
        menu.menuOpen = false;  // the game resumes
    }
}

void rescanSaveSlots(Menu& menu) {
    if (menu.services.saveSlots) {
        menu.services.saveSlots->rescanSaveSlots(menu);
        return;
    }
    menu.continueSlot = -1;
    menu.continueLevel.clear();
}

std::wstring campaignSlotLabel(const Menu& menu, std::uint32_t slot) {
    if (menu.services.saveSlots) return menu.services.saveSlots->campaignSlotLabel(menu, slot);
    // Slots count from 0 but are shown from 1: slot 0 reads "Slot 1 - Empty".
    return L"Slot " + std::to_wstring(slot + 1) + L" - Empty";
}

std::uint32_t readMarrowfenSlotLevel(const Menu& menu, std::uint32_t slot) {
    return menu.services.saveSlots ? menu.services.saveSlots->readMarrowfenSlotLevel(menu, slot) : 0;
}

std::wstring marrowfenSlotLabel(const Menu& menu, std::uint32_t slot) {
    if (menu.services.saveSlots) return menu.services.saveSlots->marrowfenSlotLabel(menu, slot);
    return L"Slot " + std::to_wstring(slot + 1) + L" - Empty";
}

void readExterminationSave(Menu& menu) {
    menu.exterminationContinueLevel =
        menu.services.saveSlots ? menu.services.saveSlots->exterminationContinueLevel(menu) : 0;
}

}  // namespace morvath
