#include "platform/system/folder_opener.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace morvath::plat {

namespace {

// Where Debian puts it, for a process started without a search path.
constexpr const char* kFallbackOpener = "/usr/bin/xdg-open";

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path defaultOpener() {
    const char* searchPath = std::getenv("PATH");
    std::filesystem::path found = findProgramOnPath(DesktopFolderOpener::kOpener, searchPath ? searchPath : "");
    return found.empty() ? std::filesystem::path(kFallbackOpener) : found;
}

}  // namespace

std::filesystem::path findProgramOnPath(std::string_view name, std::string_view searchPath) {
    while (true) {
        const std::size_t end = searchPath.find(':');
        const std::filesystem::path folder(searchPath.substr(0, end));
        if (folder.is_absolute()) {
            std::filesystem::path candidate = folder / name;
            if (isExecutableFile(candidate)) return candidate;
        }
        if (end == std::string_view::npos) return {};
        searchPath.remove_prefix(end + 1);
    }
}

DesktopFolderOpener::DesktopFolderOpener(ChildLauncher& launcher, std::filesystem::path program)
    : launcher_(launcher), program_(program.empty() ? defaultOpener() : std::move(program)) {}

bool DesktopFolderOpener::openFolder(const std::filesystem::path& folder) {
    std::erase_if(running_, [](const std::unique_ptr<ChildProcess>& child) { return child->hasExited(); });
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    // An absolute path begins with "/": the opener cannot take it for an option or a URL.
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error).lexically_normal();
    if (error) return false;
    const std::string arguments[] = {absolute.string()};
    ChildOptions options;
    options.outlivesOwner = true;  // the file manager stays open when the game ends
    std::unique_ptr<ChildProcess> child = launcher_.start(program_, arguments, options);
    if (!child) return false;
    running_.push_back(std::move(child));
    return true;
}

}  // namespace morvath::plat
