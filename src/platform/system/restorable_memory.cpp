/*
 * Sets up the saved bytes once, in map(), and leaves the choice between mapping and ordinary
 * memory in mapped_, which restore() and the destructor follow. Writes to the mapping go to
 * private page copies, so the memory file keeps the saved bytes for the block's whole life.
 */
#include "platform/system/restorable_memory.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace morvath::plat {

RestorableMemory::RestorableMemory(std::span<const std::uint8_t> saved) : size_(saved.size()) { map(saved); }

RestorableMemory::RestorableMemory(std::size_t size) : size_(size) { map({}); }

RestorableMemory::~RestorableMemory() {
    if (mapped_) ::munmap(data_, size_);
    if (file_ >= 0) ::close(file_);
}

void RestorableMemory::map(std::span<const std::uint8_t> saved) {
    // mmap refuses a length of zero; an empty block keeps a null data_ and restore() does nothing.
    if (size_ == 0) return;
    // The memory file holds the saved bytes (a file of zeros takes no memory until written).
    file_ = ::memfd_create("morvath-restorable", MFD_CLOEXEC);
    bool ready = file_ >= 0 && ::ftruncate(file_, static_cast<off_t>(size_)) == 0;
    // pwrite may take only a part, so the loop goes on from `done`; an error or no progress leads
    // to the fallback.
    for (std::size_t done = 0; ready && done < saved.size();) {
        const ssize_t n = ::pwrite(file_, saved.data() + done, saved.size() - done, static_cast<off_t>(done));
        if (n <= 0) ready = false;
        else done += static_cast<std::size_t>(n);
    }
    void* memory = ready ? ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE, file_, 0) : MAP_FAILED;
    if (memory != MAP_FAILED) {
        data_ = static_cast<std::uint8_t*>(memory);
        mapped_ = true;
        return;
    }
    if (file_ >= 0) ::close(file_);
    // Keeps the destructor from closing the descriptor a second time.
    file_ = -1;
    // Zeros first: a block made by size alone passes no saved bytes.
    saved_.assign(size_, 0);
    std::copy(saved.begin(), saved.end(), saved_.begin());
    fallback_ = saved_;
    data_ = fallback_.data();
}

void RestorableMemory::restore() {
    if (size_ == 0) return;
    // Dropping a private page of a file mapping discards the written copy; the file's page shows again.
    if (mapped_ && ::madvise(data_, size_, MADV_DONTNEED) == 0) return;
    // When madvise refuses, the saved bytes are read back from the file and copied over the whole
    // block. Reading into a separate buffer first leaves the block alone if the read falls short.
    if (mapped_) {
        std::vector<std::uint8_t> saved(size_);
        const ssize_t n = ::pread(file_, saved.data(), size_, 0);
        if (n == static_cast<ssize_t>(size_)) std::memcpy(data_, saved.data(), size_);
        return;
    }
    std::memcpy(data_, saved_.data(), size_);
}

}  // namespace morvath::plat
