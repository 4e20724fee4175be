#pragma once
// A folder of a fuzz program's own for the files its inputs become, in memory (/dev/shm) where
// the system offers it: the code under test writes, flushes and renames real files, and none of
// that waits for a disk. Several fuzzing processes side by side each get their own; removed at
// exit.

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace morvath::fuzz {

class MemoryFolder {
public:
    explicit MemoryFolder(std::string_view name) {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
        path_ = base / (std::string(name) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~MemoryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    MemoryFolder(const MemoryFolder&) = delete;
    MemoryFolder& operator=(const MemoryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace morvath::fuzz
