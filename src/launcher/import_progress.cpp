/*
 * Splits the importer's progress bytes at the first line feed into a clamped percent and the
 * status text.
 */
#include "launcher/import_progress.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "launcher/text_files.h"

namespace morvath::launcher {

std::optional<ImportProgress> parseImportProgress(const std::vector<std::uint8_t>& bytes) {
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t lineEnd = all.find('\n');
    if (lineEnd == std::string_view::npos) return std::nullopt;
    int percent = 0;
    try {
        // Cut off from the text, an empty first line throws and gives 0 even for "\n50"; "250"
        // becomes 100.
        percent = std::stoi(std::string(all.substr(0, lineEnd)), nullptr, 10);
    } catch (const std::invalid_argument&) {
        percent = 0;
    } catch (const std::out_of_range&) {
        percent = 0;
    }
    return ImportProgress{.percent = std::clamp(percent, 0, 100), .text = decodeUtf8(all.substr(lineEnd + 1))};
}

}  // namespace morvath::launcher
