#pragma once
// Files that matter (settings, saves) are replaced whole: a reader, or the next start after a
// crash or a full disk, sees either the old file or the new one, never a part of either.

#include <filesystem>
#include <functional>
#include <string_view>

namespace morvath::plat {

// The temporary file replaceFile writes beside `target`: the target's name with ".tmp" added.
std::filesystem::path replacementPath(const std::filesystem::path& target);

// Puts all of `bytes` into the open file `fd` and flushes them to the disk; false on any failure.
// The disk's own is writeAndFlushAll; tests hand in one that stops part-way, as a full disk or a
// pulled cable would.
using FileWriter = std::function<bool(int fd, std::string_view bytes)>;
bool writeAndFlushAll(int fd, std::string_view bytes) noexcept;

enum class ReplaceResult {
    Replaced,     // `target` holds the bytes
    NotCreated,   // the temporary file could not be made; nothing changed
    NotFinished,  // writing, flushing, closing or renaming failed; `target` is as it was
};

// Writes `bytes` with `writer` to replacementPath(target) (created anew; a stale one from an
// earlier crash is removed first), renames it over `target` and flushes the folder, so the
// rename itself survives a crash. On any failure the temporary file is removed and `target` is
// as it was. The folder must exist.
ReplaceResult replaceFileWith(const std::filesystem::path& target, std::string_view bytes, const FileWriter& writer);

// replaceFileWith the disk's own writer; true when replaced.
bool replaceFile(const std::filesystem::path& target, std::string_view bytes);

// For a file written through a stream, which hands out no descriptor: puts what the system still
// holds of the closed file at `path` on the disk. False when it is missing or the disk reports a
// failure; a file system that keeps nothing to flush counts as flushed.
bool flushFileToDisk(const std::filesystem::path& path) noexcept;

// Makes the names in `folder` (a rename into it) survive a crash; failures are not reported, as
// the names are already in place for every later reader.
void flushFolderToDisk(const std::filesystem::path& folder) noexcept;

}  // namespace morvath::plat
