/*
 * Writes and reads campaign slots as text. saveOrLoadSlot turns co-op sessions away, finds the
 * slot's path and passes it to writeSlot or loadSlot. Saving checks the Scene before it touches
 * the disk; loading parses the slot and finds its level before it changes the Scene.
 * progressSaveText and parseProgressSave must keep the same field order, and a change to it calls
 * for a new version number.
 */
#include "modes/progress_save.h"

#include <algorithm>
#include <stdexcept>

#include "modes/mode_selection.h"
#include "modes/progress_fields.h"

namespace morvath {

namespace {

constexpr std::size_t kMissionDigits = 3;
constexpr std::uint32_t kHighestDifficulty = 2;
constexpr std::uint32_t kHighestWeapon = 4;
constexpr std::uint32_t kHighestLootByte = 255;

// The story movie shown before the first mission of the second and third stages.
const char* storyMovie(const std::string& mission) {
    // Other missions give null, and loadSlot then queues no movie.
    if (mission == "211") return "S1_2";
    if (mission == "311") return "S2_3";
    return nullptr;
}

// The code stays text because it becomes part of a level's file name; "21" and "2a1" are refused.
bool isMissionCode(std::string_view token) {
    return token.size() == kMissionDigits &&
           std::ranges::all_of(token, [](char c) { return c >= '0' && c <= '9'; });
}

// The checks come first, so a refused save creates no folder and leaves the slot alone.
void writeSlot(Scene& scene, const std::filesystem::path& path, const plat::FileWriter& writer) {
    if (!(scene.mission.levelFinished != 0 && scene.mission.objectivesMet())) {
        throw std::runtime_error("Progress can only be saved after passing a mission.");
    }
    if (scene.player.health <= 0) throw std::runtime_error("Restart the mission before saving a checkpoint.");
    std::filesystem::create_directories(path.parent_path());

    const std::string next = scene.mission.nextMissionCode();
    ProgressSave save;
    // An empty next code means there is no mission to move on to. The save then names the mission
    // just passed, and stay 1 tells loadSlot to mark it finished instead of opening it with its
    // brief.
    save.mission = next.empty() ? scene.mission.levelCode : next;
    save.difficulty = scene.difficulty;
    save.weapon = scene.weapons.weapon;
    save.stay = next.empty() ? 1 : 0;
    save.loot = scene.carriedLoot();
    // The status text is set only once the new file is in place; the other results end in an
    // exception.
    switch (plat::replaceFileWith(path, progressSaveText(save), writer)) {
    case plat::ReplaceResult::Replaced:
        scene.menu.statusText = L"Progress and carried loot saved.";
        return;
    case plat::ReplaceResult::NotCreated:
        throw std::runtime_error("Cannot write checkpoint");
    case plat::ReplaceResult::NotFinished:
        break;
    }
    throw std::runtime_error("Cannot finish checkpoint save");
}

void loadSlot(Scene& scene, const std::filesystem::path& path) {
    const ProgressSave save = readProgressSave(path);
    if (!save.valid) throw std::runtime_error("This slot has no valid native progress save.");
    const auto level = installedLevelForMission(scene.installedLevels, save.mission);
    if (level == scene.installedLevels.end()) throw std::runtime_error("The saved mission is not installed.");

    // Kept for the catch block below. Both fields must be set before the load, and if it throws,
    // exactly these two are put back before the exception goes on.
    const std::uint32_t previousDifficulty = scene.difficulty;
    const std::filesystem::path previousLevel = scene.levelPath;
    scene.difficulty = save.difficulty;
    scene.levelPath = *level;
    try {
        scene.load(false);
    } catch (...) {
        scene.difficulty = previousDifficulty;
        scene.levelPath = previousLevel;
        throw;
    }
    // Applied after the load, as in restartCampaign, so that the saved loot and weapon are what
    // the player ends up with.
    scene.applyCarriedLoot(save.loot, save.weapon);
    // Stay 0 gives brief 1 and finished 0; stay 1 gives brief 0 and finished 1.
    scene.mission.briefShowing = save.stay == 0 ? 1 : 0;
    scene.mission.levelFinished = save.stay == 1 ? 1 : 0;
    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
    // A stay save returns to a mission already passed, so its opening movie is not queued.
    if (save.stay == 0) {
        if (const char* movie = storyMovie(save.mission)) scene.queueMovie(movie);
    }

    // The running campaign keeps the save's difficulty.
    scene.menu.difficulty = save.difficulty;
    scene.menu.difficultyLocked = true;
    // Settings are written only with a user root to hold them and a hook to write them; without
    // either, the load still succeeds.
    if (!scene.menu.userRoot.empty() && scene.menu.services.saveSettings) scene.menu.services.saveSettings(scene.menu);
}

}  // namespace

ProgressSave parseProgressSave(std::string_view text) {
    ProgressSave save;
    ProgressFields fields(text);
    // All six fields are read before any is checked. That is harmless, since a failed read makes
    // the later ones fail, and the condition below tests each optional before it looks inside. An
    // absent version compares unequal to the expected one.
    const auto token = fields.token();
    const auto version = fields.number();
    const auto mission = fields.token();
    const auto difficulty = fields.number();
    const auto weapon = fields.number();
    const auto stay = fields.number();
    if (!token || *token != kProgressSaveToken || version != kProgressSaveVersion || !mission ||
        !isMissionCode(*mission) || !difficulty || *difficulty > kHighestDifficulty || !weapon ||
        *weapon > kHighestWeapon || !stay || *stay > 1) {
        return {};
    }
    for (std::uint8_t& byte : save.loot) {
        const auto value = fields.number();
        // The range is tested before the cast, which would turn 256 into 0. Returning a fresh save
        // drops the loot bytes read so far.
        if (!value || *value > kHighestLootByte) return {};
        byte = static_cast<std::uint8_t>(*value);
    }
    save.mission = *mission;
    save.difficulty = *difficulty;
    save.weapon = *weapon;
    save.stay = *stay;
    save.valid = true;
    return save;
}

ProgressSave readProgressSave(const std::filesystem::path& path) {
    const auto text = readSmallFile(path);
    // No text gives a default save, whose valid flag is false, so callers have one flag to test.
    return text ? parseProgressSave(*text) : ProgressSave{};
}

std::string progressSaveText(const ProgressSave& save) {
    std::string text = std::string(kProgressSaveToken) + " " + std::to_string(kProgressSaveVersion) + " " +
                       save.mission + " " + std::to_string(save.difficulty) + " " + std::to_string(save.weapon) +
                       " " + std::to_string(save.stay) + "\n";
    // The number goes through std::to_string, because appending the byte itself would add a raw
    // character. The blank after the last number and the line end are both white space to the
    // parser.
    for (const std::uint8_t byte : save.loot) text += std::to_string(byte) + " ";
    text += "\n";
    return text;
}

std::filesystem::path progressSlotFolder(const Scene& scene) {
    // The override is used as it stands, without the subfolders that saveFolderBelow adds to the
    // root.
    return scene.saveFolderOverride.empty() ? saveFolderBelow(scene.root) : scene.saveFolderOverride;
}

std::filesystem::path progressSlotPath(const Scene& scene, std::uint32_t index) {
    return progressSlotFolder(scene) / ("slot" + std::to_string(index + 1) + ".sav");
}

void saveOrLoadSlot(Scene& scene, std::uint32_t index, bool save, const plat::FileWriter& writer) {
    if (scene.coopSessionActive) throw std::runtime_error("Co-op runs do not use solo save slots.");
    const std::filesystem::path path = progressSlotPath(scene, index);
    if (save) {
        writeSlot(scene, path, writer);
    } else {
        loadSlot(scene, path);
    }
}

}  // namespace morvath
