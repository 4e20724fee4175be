/*
 * Starts a desktop opener for a checked path and keeps the child in a list until it is seen to
 * end. Nothing watches the children in between: opening another path or asking for failures first
 * sweeps the list, dropping ended openers and noting the paths of unsuccessful ones. The opener
 * program is settled once, at construction.
 */
#include "platform/system/folder_opener.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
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
        // Without a further colon, end is npos and substr takes the whole rest, which makes this
        // the last round. For "/a::/b" the loop tries /a, skips the empty folder, then tries /b.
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

void DesktopFolderOpener::reap() {
    std::erase_if(running_, [this](Opened& opened) {
        if (!opened.opener->hasExited()) return false;
        // An empty optional also differs from 0, so an opener ended by a signal counts as failed,
        // just like exit code 3.
        if (opened.opener->exitCode() != 0) failures_.push_back(opened.path);
        return true;
    });
}

bool DesktopFolderOpener::open(const std::filesystem::path& path, bool (*fits)(const std::filesystem::path&)) {
    reap();
    if (path.empty() || !fits(path)) return false;
    // An absolute path begins with "/": the opener cannot take it for an option or a URL.
    std::error_code error;
    // Normalizing works on the text alone: "a/../b" in /home becomes /home/b, and links are not
    // resolved.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    if (error) return false;
    const std::string arguments[] = {absolute.string()};
    ChildOptions options;
    options.outlivesOwner = true;  // what it opens stays open when the program ends
    std::unique_ptr<ChildProcess> child = launcher_.start(program_, arguments, options);
    // A child is listed only after it has started, so a refused start is reported by the return
    // value and not among the failures.
    if (!child) return false;
    running_.push_back({absolute, std::move(child)});
    return true;
}

bool DesktopFolderOpener::openFolder(const std::filesystem::path& folder) {
    return open(folder, [](const std::filesystem::path& p) {
        std::error_code error;
        return std::filesystem::is_directory(p, error);
    });
}

bool DesktopFolderOpener::openFile(const std::filesystem::path& file) {
    return open(file, [](const std::filesystem::path& p) {
        std::error_code error;
        return std::filesystem::is_regular_file(p, error);
    });
}

std::vector<std::filesystem::path> DesktopFolderOpener::takeFailures() {
    reap();
    // The exchange leaves an empty list behind, so each failure is handed out once.
    return std::exchange(failures_, {});
}

}  // namespace morvath::plat
