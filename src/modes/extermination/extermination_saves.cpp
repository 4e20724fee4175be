/*
 * Turns an Extermination level number into a line of text and back, and keeps that line on disk as
 * the continue file or as a numbered slot. Both kinds share parseLevelLine and levelLine, so they
 * can differ only in token and lowest accepted level. Level 0 stands for "no level" throughout:
 * the parsers return it for text they reject, the file readers for a file they cannot read,
 * writeExterminationSave takes it as the order to delete, and saveMarrowfenSlot as no level being
 * played.
 */
#include "modes/extermination/extermination_saves.h"

#include <system_error>

#include "modes/progress_fields.h"
#include "platform/diagnostics/session_log.h"

namespace morvath {

namespace {

// Shared by the writer and exterminationSavePath, so the name written and the name looked up stay
// the same.
constexpr const char* kContinueFile = "extermination.sav";
constexpr std::uint32_t kFirstContinuedLevel = 2;

// The level of a "<token> <version> <level>" line when the token and version match and the level
// lies in first..kExterminationLevelCount; else 0.
std::uint32_t parseLevelLine(std::string_view text, std::string_view token, std::uint32_t first) {
    // The fields must be taken in this order, since each call moves on to the next one. With first
    // = 2, "QXEXTERM 1 3" gives 3, while "QXEXTERM 1 1" and "QXEXTERM 1 5" give 0.
    ProgressFields fields(text);
    const auto read = fields.token();
    const auto version = fields.number();
    const auto level = fields.number();
    // A missing version compares unequal to the constant and so needs no test of its own; level is
    // tested before it is dereferenced.
    if (!read || *read != token || version != kExterminationSaveVersion || !level || *level < first ||
        *level > kExterminationLevelCount) {
        return 0;
    }
    return *level;
}

std::string levelLine(std::string_view token, std::uint32_t level) {
    return std::string(token) + " " + std::to_string(kExterminationSaveVersion) + " " + std::to_string(level) + "\n";
}

// Used for the continue file only; the slot paths are built from the menu's userRoot whether or
// not an override is set.
std::filesystem::path continueFolder(const Scene& scene) {
    return scene.saveFolderOverride.empty() ? saveFolderBelow(scene.menu.userRoot) : scene.saveFolderOverride;
}

}  // namespace

std::uint32_t parseExterminationSave(std::string_view text) {
    return parseLevelLine(text, kExterminationSaveToken, kFirstContinuedLevel);
}

std::uint32_t parseMarrowfenSlot(std::string_view text) { return parseLevelLine(text, kMarrowfenSlotToken, 1); }

std::string exterminationSaveText(std::uint32_t level) { return levelLine(kExterminationSaveToken, level); }

std::string marrowfenSlotText(std::uint32_t level) { return levelLine(kMarrowfenSlotToken, level); }

std::filesystem::path exterminationSavePath(const Menu& menu) { return saveFolderBelow(menu.userRoot) / kContinueFile; }

std::filesystem::path marrowfenSlotPath(const Menu& menu, std::uint32_t slot) {
    // Slots count from 0 in the code and from 1 in the file name: slot 0 is
    // extermination_slot1.sav.
    return saveFolderBelow(menu.userRoot) / ("extermination_slot" + std::to_string(slot + 1) + ".sav");
}

std::uint32_t exterminationSaveLevel(const std::filesystem::path& path) {
    const auto text = readSmallFile(path);
    return text ? parseExterminationSave(*text) : 0;
}

std::uint32_t marrowfenSlotLevel(const std::filesystem::path& path) {
    const auto text = readSmallFile(path);
    return text ? parseMarrowfenSlot(*text) : 0;
}

bool writeExterminationSave(Scene& scene, std::uint32_t level, const plat::FileWriter& writer) {
    const std::filesystem::path folder = continueFolder(scene);
    const std::filesystem::path file = folder / kContinueFile;
    std::error_code error;
    if (level == 0) {
        // A continue file left behind would offer a finished Extermination again.
        std::filesystem::remove(file, error);
        // Removing a file that does not exist sets no error, so clearing twice still succeeds.
        if (!error) return true;
        plat::logSessionError("Could not remove the Extermination continue file " + file.string() + ": " +
                              error.message());
        return false;
    }
    std::filesystem::create_directories(folder, error);  // a real problem shows at the write
    if (plat::replaceFileWith(file, exterminationSaveText(level), writer) == plat::ReplaceResult::Replaced) {
        return true;
    }
    plat::logSessionError("Could not save Extermination progress to " + file.string());
    return false;
}

void saveMarrowfenSlot(Scene& scene, std::uint32_t slot, const plat::FileWriter& writer) {
    const std::uint32_t level = scene.exterminationStage;
    // Leaves before the status text is touched, so the menu keeps the message it had.
    if (level == 0) return;
    const std::filesystem::path path = marrowfenSlotPath(scene.menu, slot);
    std::error_code folderError;
    std::filesystem::create_directories(path.parent_path(), folderError);
    // After a folder error no write is tried; either failure ends in the same message for the
    // player.
    const bool saved = !folderError && plat::replaceFileWith(path, marrowfenSlotText(level), writer) ==
                                           plat::ReplaceResult::Replaced;
    scene.menu.statusText = saved ? L"Extermination level " + std::to_wstring(level) + L" saved to slot " +
                                        std::to_wstring(slot + 1) + L"."
                                  : L"Could not save to this slot.";
}

}  // namespace morvath
