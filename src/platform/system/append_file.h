#pragma once
// Files written a record at a time, each record on disk before the call returns (logs and
// reports that must survive a crash right after the write). The raw calls are async-signal-safe,
// so the crash handlers use them too.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/system/local_time.h"
#include "platform/system/replace_file.h"

namespace morvath::plat {

// Writes all bytes (retrying short and interrupted writes), then flushes them to the disk.
// False when the descriptor is invalid or a write fails. Async-signal-safe.
bool writeAndFlush(int fd, const char* bytes, std::size_t size) noexcept;

// A file open for appending (created when missing, kept when present), closed on destruction.
class AppendFile {
public:
    AppendFile() = default;
    explicit AppendFile(const std::filesystem::path& path);
    ~AppendFile();
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // One record: all of it written and flushed.
    bool append(std::string_view bytes) noexcept { return writeAndFlush(fd_, bytes.data(), bytes.size()); }
    void close() noexcept;

private:
    int fd_ = -1;
};

// Appends one line-based record to the file at `path` (created when missing) whole or not at all:
// when `writer` fails part-way, the file is cut back to its old length, so no half record is
// left to be misread later. When the file's last byte is not a line feed (a record from an older
// writer cut short), a line feed goes first, so the damage stays on its own line. `record`
// should end with a line feed. Only a regular file takes records (a folder or a pipe at `path` is
// refused). True exactly when the record is on the disk: written and flushed, even when closing
// the file fails afterwards; false when nothing was added.
bool appendRecord(const std::filesystem::path& path, std::string_view record,
                  const FileWriter& writer = writeAndFlushAll);

// The file's last modification time; nothing when the file cannot be examined.
std::optional<UtcNanoseconds> lastWriteTime(const std::filesystem::path& path);
// The same for a ready-made path, without allocating (for the crash handlers).
std::optional<UtcNanoseconds> lastWriteTime(const char* path) noexcept;

}  // namespace morvath::plat
