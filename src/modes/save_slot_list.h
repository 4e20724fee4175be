#pragma once
// The campaign slots as the menu lists them: which slot "Continue" resumes and the label of each
// slot on the load and save screens. The menu reaches this through its services' slot reader;
// the program plugs in progressSlotReader(). Every file problem reads as an empty slot, and
// nothing is reported.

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
};

// The one reader the menus share (it holds no state).
SaveSlotReader& progressSlotReader();

// userRoot/decompilation/user/saves/slot<slot + 1>.sav
std::filesystem::path menuSlotPath(const Menu& menu, std::uint32_t slot);

}  // namespace morvath
