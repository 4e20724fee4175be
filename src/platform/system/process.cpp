/*
 * Finds the running program's path through the kernel's link, cuts a path back to the installation
 * root and joins arguments into one text.
 */
#include "platform/system/process.h"

#include <unistd.h>
#include <vector>

namespace morvath::plat {

std::filesystem::path executablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts a long path without an error, so a completely filled buffer counts as cut
        // and is doubled for another try.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path rootFolderOf(const std::filesystem::path& programPath) {
    std::filesystem::path root = programPath;
    // /g/a/b/c/prog gives /g; the parent of / is / again.
    for (int i = 0; i < 4; ++i) root = root.parent_path();
    return root;
}

std::string wholeCommandLine(std::span<const char* const> argv) {
    std::string line;
    for (const char* argument : argv) {
        if (argument == nullptr) continue;
        if (!line.empty()) line += ' ';
        line += argument;
    }
    return line;
}

}  // namespace morvath::plat
