#pragma once
// Extermination's progress files in the player's save folder, each one line of blank-separated
// fields:
//
//   extermination.sav            QXEXTERM 1 <level 2..4>        the level "Continue" plays next,
//                                                               written when a level is cleared
//   extermination_slot<N>.sav    QXEXTERM_SLOT 1 <level 1..4>   N = 1..3, written from the pause menu
//
// Both are written whole through a temporary file beside them, so a failed write leaves the old
// file as it was. Their readers accept exactly the stated ranges and read anything else as no
// level.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/system/replace_file.h"
#include "scene/scene.h"

namespace morvath {

inline constexpr const char* kExterminationSaveToken = "QXEXTERM";
inline constexpr const char* kMarrowfenSlotToken = "QXEXTERM_SLOT";
inline constexpr std::uint32_t kExterminationSaveVersion = 1;
inline constexpr std::uint32_t kMarrowfenSlotCount = 3;
inline constexpr std::uint32_t kExterminationLevelCount = 4;

// The level of a continue file's text: 2..4, else 0 (level 1 is never continued).
std::uint32_t parseExterminationSave(std::string_view text);
// The level of a Marrowfen slot file's text: 1..4, else 0.
std::uint32_t parseMarrowfenSlot(std::string_view text);
// The files' lines for a level.
std::string exterminationSaveText(std::uint32_t level);
std::string marrowfenSlotText(std::uint32_t level);

// userRoot/decompilation/user/saves/extermination.sav: where the menu reads the continue file.
std::filesystem::path exterminationSavePath(const Menu& menu);
// userRoot/decompilation/user/saves/extermination_slot<slot + 1>.sav for slot 0..2.
std::filesystem::path marrowfenSlotPath(const Menu& menu, std::uint32_t slot);

// The level a file names, 0 when it is missing, unreadable, oversized or foreign.
std::uint32_t exterminationSaveLevel(const std::filesystem::path& path);
std::uint32_t marrowfenSlotLevel(const std::filesystem::path& path);

// Level 0 removes the continue file (a missing one is fine); any other level writes it, into the
// Scene's save-folder override when one is set, else beside the menu's reader. False when the file
// could not be written or removed (the old one then stays), after an ERROR line in the session log.
// `writer` puts the bytes on the disk; tests hand in one that fails part-way.
bool writeExterminationSave(Scene& scene, std::uint32_t level, const plat::FileWriter& writer = plat::writeAndFlushAll);

// Writes the Extermination level being played to Marrowfen slot 0..2 and tells the player in the
// menu's status text: "Extermination level <level> saved to slot <slot + 1>." once the slot holds
// it, else "Could not save to this slot." with the old slot file left as it was. Does nothing
// outside Extermination.
void saveMarrowfenSlot(Scene& scene, std::uint32_t slot, const plat::FileWriter& writer = plat::writeAndFlushAll);

}  // namespace morvath
