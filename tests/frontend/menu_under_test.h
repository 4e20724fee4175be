/*
 * Lets a menu test steer the services through plain fields: it changes the slots, monitors,
 * history or clock, drives the menu, and reads the counters. The constructor fills in the services
 * first and then opens main with no game in progress, so the slot reader has already been asked
 * once when a test begins.
 */
#pragma once
// A menu wired to test doubles: a manual clock, a slot reader with settable answers, a monitor
// list, a history and replay check, and a settings writer that counts its calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/temp_root.h"
#include "frontend/menu_navigation.h"
#include "platform/system/clock.h"
#include "scene/menu.h"

namespace morvath::testing {

class SettableSlots final : public SaveSlotReader {
public:
    void rescanSaveSlots(Menu& menu) override {
        ++rescans;
        menu.continueSlot = continueSlot;
        // The level is empty whenever there is no slot to continue, so the two fields agree.
        menu.continueLevel = continueSlot >= 0 ? continueLevel : std::string();
    }
    std::wstring campaignSlotLabel(const Menu&, std::uint32_t slot) const override {
        return L"Slot " + std::to_wstring(slot + 1) + L" - 131";
    }
    std::uint32_t readMarrowfenSlotLevel(const Menu&, std::uint32_t slot) const override {
        // Slots beyond the list read as level 0, the same answer as the zero entries in it.
        return slot < marrowfenLevels.size() ? marrowfenLevels[slot] : 0;
    }
    std::wstring marrowfenSlotLabel(const Menu&, std::uint32_t slot) const override {
        return L"Marrowfen " + std::to_wstring(slot + 1);
    }
    std::uint32_t exterminationContinueLevel(const Menu&) const override { return continueExtermination; }

    std::int32_t continueSlot = -1;
    std::string continueLevel = "131";
    std::vector<std::uint32_t> marrowfenLevels = {0, 3, 0};
    std::uint32_t continueExtermination = 0;
    int rescans = 0;
};

inline plat::MonitorInfo monitor(const char* id, const wchar_t* label, bool primary = false) {
    plat::MonitorInfo m;
    m.id = id;
    m.label = label;
    m.primary = primary;
    return m;
}

struct MenuUnderTest {
    MenuUnderTest() {
        menu.userRoot = root.path();
        menu.dataRoot = root.path();
        menu.services.clock = clock;
        menu.services.saveSlots = &slots;
        menu.services.saveSettings = [this](const Menu&) { ++saves; };
        menu.services.enumerateMonitors = [this] { return monitors; };
        menu.services.readSurvivalHistory = [this](const Menu&) { return history; };
        openMain(menu, false);
    }
    // The service lambdas capture this, and the menu points at slots, so a copy would go on using
    // the fields of the object it was copied from.
    MenuUnderTest(const MenuUnderTest&) = delete;
    MenuUnderTest& operator=(const MenuUnderTest&) = delete;

    // Shows `screen` with `row` selected on top of "main", as a push from there would.
    void show(const ScreenId& screen, std::uint32_t row = 0) {
        pushScreen(menu, screen);
        // Set after the push, which puts the row back to 0. The row is not checked against the
        // screen's entries.
        menu.selectedRow = row;
    }

    fixtures::TempRoot root;
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>(10000);
    SettableSlots slots;
    std::vector<plat::MonitorInfo> monitors = {monitor("DISPLAY1", L"Left screen"),
                                               monitor("DISPLAY2", L"Main screen", true),
                                               monitor("DISPLAY3", L"Right screen")};
    std::vector<SurvivalRun> history;
    int saves = 0;
    // Declared last, so it is destroyed first, while the slots, clock and lists its services use
    // still exist.
    Menu menu;
};

}  // namespace morvath::testing
