#include "platform/system/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/system/append_file.h"

namespace morvath::plat {

void flushFolderToDisk(const std::filesystem::path& folder) noexcept {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool flushFileToDisk(const std::filesystem::path& path) noexcept {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // EINVAL and EROFS: a file system that cannot sync, or holds nothing unwritten.
    const bool flushed = result == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return flushed;
}

std::filesystem::path replacementPath(const std::filesystem::path& target) {
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    return temporary;
}

bool writeAndFlushAll(int fd, std::string_view bytes) noexcept { return writeAndFlush(fd, bytes.data(), bytes.size()); }

ReplaceResult replaceFileWith(const std::filesystem::path& target, std::string_view bytes, const FileWriter& writer) {
    const std::filesystem::path temporary = replacementPath(target);
    ::unlink(temporary.c_str());
    // O_EXCL with O_NOFOLLOW: the bytes go into a file this call made, never through a link.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return ReplaceResult::NotCreated;
    bool written = false;
    try {
        written = writer(fd, bytes);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    const bool closed = ::close(fd) == 0;
    // The data is on the disk before the rename, so a crash never leaves the new name on an
    // empty or partial file.
    if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return ReplaceResult::NotFinished;
    }
    flushFolderToDisk(target.parent_path());
    return ReplaceResult::Replaced;
}

bool replaceFile(const std::filesystem::path& target, std::string_view bytes) {
    return replaceFileWith(target, bytes, writeAndFlushAll) == ReplaceResult::Replaced;
}

}  // namespace morvath::plat
