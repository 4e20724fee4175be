#pragma once
// The importer's progress file: a decimal percent on the first line, then the status text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvath::launcher {

struct ImportProgress {
    int percent = 0;   // 0..100
    std::string text;  // shown as it stands, further lines included
};

// Nothing until the first line is complete (a line feed has arrived). The first line is read as
// a decimal integer the way std::stoi reads it (leading white space, a sign, digits, anything
// after them ignored); no number or one out of range reads 0; the percent is clamped to 0..100.
// The text is the rest of the bytes after the first line feed, as UTF-8.
std::optional<ImportProgress> parseImportProgress(const std::vector<std::uint8_t>& bytes);

}  // namespace morvath::launcher
