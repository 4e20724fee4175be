#pragma once
// Campaign progress in three slot files, slot1.sav .. slot3.sav: the mission to play, the
// difficulty, the selected weapon, whether the save stays on a passed last mission, and the 50
// carried-loot bytes the player takes along. Two lines of blank-separated decimals:
//
//   MORVATH_NATIVE_PROGRESS 2 211 1 2 0
//   4 0 100 0 ... (50 numbers, each followed by one blank)
//
// A slot is written whole through a temporary file, so a failed or interrupted save leaves the
// slot as it was.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "original/player/carried_loot.h"
#include "platform/system/replace_file.h"
#include "scene/scene.h"

namespace morvath {

inline constexpr const char* kProgressSaveToken = "MORVATH_NATIVE_PROGRESS";
inline constexpr std::uint32_t kProgressSaveVersion = 2;
inline constexpr std::uint32_t kProgressSlotCount = 3;

// A parsed slot file.
struct ProgressSave {
    std::string mission;          // three decimal digits: the level code of "L<code>LEV.MAP"
    std::uint32_t difficulty = 0;  // 0..2
    std::uint32_t weapon = 0;      // 0 pistol .. 4 flamethrower
    std::uint32_t stay = 0;        // 1: the save stays on its passed mission (there was no next one)
    original::CarriedLootBlock loot{};
    bool valid = false;
    bool operator==(const ProgressSave&) const = default;
};

// Parses a slot file's text. Valid only when the token, version 2, a three-digit mission,
// difficulty <= 2, weapon <= 4, stay <= 1 and then 50 numbers <= 255 all read; whatever follows
// the 50th number is not read. Anything else gives `valid` false and an empty mission.
ProgressSave parseProgressSave(std::string_view text);
// The same for the file at `path`; a missing, unreadable or oversized file is invalid.
ProgressSave readProgressSave(const std::filesystem::path& path);
// The file's two lines for `save` (its `valid` flag is not written).
std::string progressSaveText(const ProgressSave& save);

// The folder of the slots: the Scene's save-folder override when set, else
// root/decompilation/user/saves.
std::filesystem::path progressSlotFolder(const Scene& scene);
// slot<index + 1>.sav in that folder; `index` 0..2.
std::filesystem::path progressSlotPath(const Scene& scene, std::uint32_t index);

// Saves (`save` true) or loads campaign slot `index` (0..2). Throws std::runtime_error:
//  "Co-op runs do not use solo save slots."              in a co-op session;
//  "Progress can only be saved after passing a mission." unless the mission is passed with its
//                                                        objectives met;
//  "Restart the mission before saving a checkpoint."     while the player is dead;
//  "Cannot write checkpoint"                             when the temporary file cannot be made;
//  "Cannot finish checkpoint save"                       when writing or renaming it fails;
//  "This slot has no valid native progress save."        when the slot does not read;
//  "The saved mission is not installed."                 when its level is not installed;
// and the file system's error when the slot folder cannot be made. A failed save leaves the slot
// as it was. A save writes the next mission (or, after the last one, the current mission with the
// stay flag), the difficulty, the selected weapon and the carried loot, and sets the menu's
// status text. A load sets the difficulty, loads the level with the saved loot and weapon, shows
// the mission brief (or, on a stay save, marks the mission passed), closes the menu over the game
// and queues the story movie of missions 211 and 311; then it locks the menu's difficulty to the
// save's and writes the settings. A level load that throws puts the Scene's difficulty and
// level path back, so the Scene can load its old level again.
// `writer` puts the bytes on the disk; tests hand in one that fails part-way.
void saveOrLoadSlot(Scene& scene, std::uint32_t index, bool save,
                    const plat::FileWriter& writer = plat::writeAndFlushAll);

}  // namespace morvath
