#include "platform/system/append_file.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvath::plat {

bool writeAndFlush(int fd, const char* bytes, std::size_t size) noexcept {
    if (fd < 0) return false;
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return ::fdatasync(fd) == 0;
}

AppendFile::AppendFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)) {}

AppendFile::~AppendFile() { close(); }

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void AppendFile::close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool appendRecord(const std::filesystem::path& path, std::string_view record, const FileWriter& writer) {
    // Without waiting on a pipe; only a regular file takes records.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info{};
    char last = '\n';
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1)) {
        ::close(fd);
        return false;
    }
    std::string bytes = last == '\n' ? "" : "\n";
    bytes += record;
    if (writer(fd, bytes)) {
        // The record is written and flushed: it is on the disk, whatever close reports. Saying
        // otherwise would make the caller append it a second time.
        ::close(fd);
        return true;
    }
    // Best effort: a disk that refused the write may refuse this too; the reader then skips the
    // damaged line.
    if (::ftruncate(fd, info.st_size) == 0) ::fdatasync(fd);
    ::close(fd);
    return false;
}

std::optional<UtcNanoseconds> lastWriteTime(const std::filesystem::path& path) { return lastWriteTime(path.c_str()); }

std::optional<UtcNanoseconds> lastWriteTime(const char* path) noexcept {
    struct stat info{};
    if (::stat(path, &info) != 0) return std::nullopt;
    return static_cast<UtcNanoseconds>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace morvath::plat
