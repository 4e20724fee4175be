/*
 * Answers the menu's questions about saved progress by reading the disk anew on each call. A
 * campaign slot is read in two ways: rescanSaveSlots wants a fully valid save whose level file
 * exists, while campaignSlotLabel looks at the first four fields alone. A slot can therefore show
 * a mission and still be passed over for "Continue". Marrowfen and Extermination slots are left to
 * their own readers, where level 0 stands for no save.
 */
#include "modes/save_slot_list.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

#include "modes/extermination/extermination_saves.h"
#include "modes/progress_fields.h"
#include "modes/progress_save.h"

namespace morvath {

namespace {

constexpr const char* kDiscFolder = "GameData/PS1/CD";
constexpr const char* kMarrowfenFolder = "GameData/Marrowfen";
// The Queen's Lair (level 4) is shown as level 3, as the Extermination continue entry names it.
constexpr std::uint32_t kShownLevels = 3;
// A title longer than this is cut; no label row could show more.
constexpr std::size_t kTitleLimit = 256;

// True when a file named `name` lies in `folder` or below it. Folders that cannot be entered are
// passed over; any other error ends the search.
bool holdsFile(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    // With the error-code form, a folder that does not exist sets `error` instead of throwing, so
    // the loop is not entered and the answer is false.
    std::filesystem::recursive_directory_iterator entries(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && entries != std::filesystem::recursive_directory_iterator(); entries.increment(error)) {
        if (entries->path().filename() == name) return true;
    }
    return false;
}

// The first line of a text file without its line end, at most `limit` bytes; empty when the file
// cannot be read.
std::string firstLine(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // The size is tested before the read, so a full line takes no further byte. The line feed ends
    // the loop without being stored.
    for (char c; line.size() < limit && in.get(c) && c != '\n';) line.push_back(c);
    // Binary mode keeps the carriage return of a CR LF line end, so it is dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::wstring slotLabel(std::uint32_t slot, std::wstring_view what) {
    return L"Slot " + std::to_wstring(slot + 1) + L" - " + std::wstring(what);
}

}  // namespace

std::filesystem::path menuSlotPath(const Menu& menu, std::uint32_t slot) {
    return saveFolderBelow(menu.userRoot) / ("slot" + std::to_string(slot + 1) + ".sav");
}

void ProgressSlotReader::rescanSaveSlots(Menu& menu) {
    // Cleared first, so a scan that finds no usable save leaves no older choice standing.
    menu.continueSlot = -1;
    menu.continueLevel.clear();
    std::optional<std::filesystem::file_time_type> newest;
    for (std::uint32_t slot = 0; slot < kProgressSlotCount; ++slot) {
        const std::filesystem::path path = menuSlotPath(menu, slot);
        const ProgressSave save = readProgressSave(path);
        // The folder walk is the costly test and runs for valid saves alone. Mission "111" looks
        // for "L111LEV.MAP".
        if (!save.valid || !holdsFile(menu.dataRoot / kDiscFolder, "L" + save.mission + "LEV.MAP")) continue;
        std::error_code error;
        const auto written = std::filesystem::last_write_time(path, error);
        // Without a write time the save cannot be ranked against the others.
        if (error) continue;
        if (!newest || written > *newest) {
            menu.continueSlot = static_cast<std::int32_t>(slot);
            menu.continueLevel = save.mission;
            newest = written;
        }
    }
}

std::wstring ProgressSlotReader::campaignSlotLabel(const Menu& menu, std::uint32_t slot) const {
    const auto text = readSmallFile(menuSlotPath(menu, slot));
    if (!text) return slotLabel(slot, L"Empty");
    ProgressFields fields(*text);
    const auto token = fields.token();
    const auto version = fields.number();
    const auto mission = fields.token();
    const auto difficulty = fields.number();
    // An empty optional differs from any value, so an absent version fails the comparison as a
    // wrong one does.
    if (!token || *token != kProgressSaveToken || version != kProgressSaveVersion || !mission || !difficulty) {
        return slotLabel(slot, L"Empty");
    }
    std::wstring label;
    // Going through unsigned char keeps bytes above 127 from turning negative where char is
    // signed.
    for (const char c : *mission) label.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return slotLabel(slot, label);
}

std::uint32_t ProgressSlotReader::readMarrowfenSlotLevel(const Menu& menu, std::uint32_t slot) const {
    return marrowfenSlotLevel(marrowfenSlotPath(menu, slot));
}

std::wstring ProgressSlotReader::marrowfenSlotLabel(const Menu& menu, std::uint32_t slot) const {
    const std::uint32_t level = readMarrowfenSlotLevel(menu, slot);
    if (level == 0) return slotLabel(slot, L"Empty");
    // The cap touches the shown number alone; the title below still comes from the real level's
    // folder. Level 4 reads "Level 3" with the title from folder 4.
    std::wstring label = L"Level " + std::to_wstring(std::min(level, kShownLevels));
    const std::string title =
        firstLine(menu.dataRoot / kMarrowfenFolder / std::to_string(level) / "objectives.txt", kTitleLimit);
    if (!title.empty()) {
        label += L": ";
        for (const char c : title) label.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return slotLabel(slot, label);
}

std::uint32_t ProgressSlotReader::exterminationContinueLevel(const Menu& menu) const {
    return exterminationSaveLevel(exterminationSavePath(menu));
}

SaveSlotReader& progressSlotReader() {
    static ProgressSlotReader reader;
    return reader;
}

}  // namespace morvath
