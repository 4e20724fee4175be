/*
 * Copies a file through the privacy filter so that the destination name appears only once the copy
 * is complete. Whole lines are read into a caller's buffer, scrubbed and written to a partial
 * file, which is then synced, closed and renamed.
 */
#include "platform/diagnostics/scrubbed_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>


namespace morvath::plat {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Forgets the descriptor before closing it, so the destructor cannot close the same number a
    // second time.
    bool closeChecked() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write may accept only part of the bytes, so the loop continues with the rest and retries after
// an interrupting signal.
bool writeAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

// readBuffer must not be empty, or the end of the file would never be seen. Each work buffer needs
// maxScrubbedSize(readBuffer.size()) bytes, or pieces are cut.
bool copyScrubbed(const char* from, const char* to, const char* partial, const PrivacyFilter& filter,
                  std::span<char> readBuffer, std::span<char> work1, std::span<char> work2) noexcept {
    Descriptor source(::open(from, O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return false;
    Descriptor target(::open(partial, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (target.get() < 0) return false;

    bool ok = true;
    std::size_t filled = 0;
    bool atEnd = false;
    while (ok && !(atEnd && filled == 0)) {
        if (!atEnd && filled < readBuffer.size()) {
            const ssize_t got = ::read(source.get(), readBuffer.data() + filled, readBuffer.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) atEnd = true;
            filled += static_cast<std::size_t>(got);
            if (!atEnd && filled < readBuffer.size()) continue;
        }
        // Scrub up to the last line end; at the end of the file, or with a full buffer holding
        // no line end at all, scrub everything.
        std::size_t piece = filled;
        // Cutting at a line end keeps a name from being split between two pieces and missed. With
        // "abc\ndef\ngh" in a full buffer, 8 bytes are written and "gh" moves to the front.
        if (!atEnd) {
            const void* lastLineEnd = ::memrchr(readBuffer.data(), '\n', filled);
            if (lastLineEnd != nullptr)
                piece = static_cast<std::size_t>(static_cast<const char*>(lastLineEnd) - readBuffer.data()) + 1;
        }
        ok = writeAll(target.get(), filter.scrubInto(std::string_view(readBuffer.data(), piece), work1, work2));
        std::memmove(readBuffer.data(), readBuffer.data() + piece, filled - piece);
        filled -= piece;
    }
    ok = ok && ::fdatasync(target.get()) == 0;
    // closeChecked stands first so that the file is closed even after an earlier failure.
    ok = target.closeChecked() && ok;
    if (ok) ok = ::rename(partial, to) == 0;
    if (!ok) ::unlink(partial);
    return ok;
}

}  // namespace morvath::plat
