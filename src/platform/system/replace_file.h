#pragma once
// Files that matter (settings, saves) are replaced whole: a reader, or the next start after a
// crash or a full disk, sees either the old file or the new one, never a part of either.

#include <filesystem>
#include <string_view>

namespace morvath::plat {

// The temporary file replaceFile writes beside `target`: the target's name with ".tmp" added.
std::filesystem::path replacementPath(const std::filesystem::path& target);

// Writes `bytes` to replacementPath(target) (created anew; a stale one from an earlier crash is
// removed first), flushes it to the disk, renames it over `target` and flushes the folder. False
// when the file cannot be created, written, flushed or renamed; the temporary file is then gone
// and `target` is as it was. The folder must exist.
bool replaceFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace morvath::plat
