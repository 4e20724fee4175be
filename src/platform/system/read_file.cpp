/*
 * Reads a whole regular file into memory under a size cap. Both public functions open the path
 * without waiting and then check the kind of the open file, so the check and the reading concern
 * the same file even if the path is replaced meanwhile. The descriptor's holder closes it on every
 * return.
 */
#include "platform/system/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvath::plat {

namespace {

// Opening without waiting: a pipe with no writer would otherwise hold the open forever.
int openForReading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool isRegular(int fd, off_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size = info.st_size;
    return true;
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    const Descriptor fd(openForReading(path));
    if (fd.get() < 0) {
        // ENOTDIR means that a part of the path before the last is no folder, so the file cannot
        // exist either.
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        return {absent ? FileReadStatus::missing : FileReadStatus::unreadable, {}};
    }
    off_t size = 0;
    // The reported size is tested before the buffer is made, so a file already over the cap costs
    // no memory.
    if (!isRegular(fd.get(), size) || static_cast<std::uint64_t>(size) > limit) return {FileReadStatus::unreadable, {}};
    // The file may still grow while it is read: one byte past the cap tells.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        // A full buffer means the file grew. With size 100 and limit 150 the buffer goes from 101
        // to 151 bytes; if those fill too, the file is over the cap.
        if (got == text.size()) {
            if (text.size() > limit) return {FileReadStatus::unreadable, {}};
            text.resize(std::min(text.size() * 2, limit + 1));
        }
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {FileReadStatus::unreadable, {}};
        // Only a read of zero bytes marks the end; a short read just goes round again.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) return {FileReadStatus::unreadable, {}};
    text.resize(got);
    return {FileReadStatus::read, std::move(text)};
}

bool regularFileOpens(const std::filesystem::path& path) {
    const Descriptor fd(openForReading(path));
    off_t size = 0;
    return fd.get() >= 0 && isRegular(fd.get(), size);
}

}  // namespace morvath::plat
