#pragma once
// The player's own small files (settings, achievements, saves, the Survival history) read whole.
// Only a regular file is read, and only up to a size cap: a folder, a pipe, a device or a huge
// file in its place is reported as unreadable at once, without blocking and without holding its
// bytes in memory.

#include <cstddef>
#include <filesystem>
#include <string>

namespace morvath::plat {

enum class FileReadStatus {
    read,        // `text` holds the whole file
    missing,     // nothing at the path (or a folder on the way is missing)
    unreadable,  // something is there, but no regular file of at most the cap that could be read
};

struct FileRead {
    FileReadStatus status = FileReadStatus::missing;
    std::string text;  // empty unless read
};

// The file at `path` when it is a regular file of at most `limit` bytes.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit);

// Whether a regular file at `path` can be opened for reading; never blocks (a pipe is no file).
bool regularFileOpens(const std::filesystem::path& path);

}  // namespace morvath::plat
