#pragma once
// The campaign and Marrowfen slots as the menu lists them: which slot "Continue" resumes, the
// label of each slot on the load and save screens, and the Extermination level that can be
// continued. The menu reaches this through its services' slot reader; the program plugs in
// progressSlotReader(). Every file problem reads as an empty slot, and nothing is reported.

#include <cstdint>
#include <filesystem>
#include <string>

#include "scene/menu.h"

namespace morvath {

class ProgressSlotReader final : public SaveSlotReader {
public:
    // continueSlot := the slot (0..2) of the newest valid save whose level file
    // "L<mission>LEV.MAP" lies somewhere under dataRoot/GameData/PS1/CD, continueLevel := its
    // mission; -1 and empty when there is none. Of saves written at the same time the lowest slot
    // wins.
    void rescanSaveSlots(Menu& menu) override;
    // "Slot <n + 1> - <mission>" when the slot's first four fields are the save token, version 2,
    // a mission and a number; else "Slot <n + 1> - Empty".
    std::wstring campaignSlotLabel(const Menu& menu, std::uint32_t slot) const override;
    // The level 1..4 of Marrowfen slot 0..2, 0 when the slot holds none.
    std::uint32_t readMarrowfenSlotLevel(const Menu& menu, std::uint32_t slot) const override;
    // "Slot <n + 1> - Level <min(level, 3)>", then ": " and the first line of the level's
    // objectives.txt under dataRoot/GameData/Marrowfen/<level> when it has one; the Queen's Lair
    // (level 4) is shown as level 3, as the continue entry names it. "Slot <n + 1> - Empty" when the
    // slot holds no level.
    std::wstring marrowfenSlotLabel(const Menu& menu, std::uint32_t slot) const override;
    // The level 2..4 of the continue file, 0 when there is none.
    std::uint32_t exterminationContinueLevel(const Menu& menu) const override;
};

// The one reader the menus share (it holds no state).
SaveSlotReader& progressSlotReader();

// userRoot/decompilation/user/saves/slot<slot + 1>.sav
std::filesystem::path menuSlotPath(const Menu& menu, std::uint32_t slot);

}  // namespace morvath
