#pragma once
// Opening a folder in the desktop's file manager, or a file with the desktop's program for it:
// xdg-open started with the absolute path as its one argument, through an argument list and never
// a shell, so no character of a name can change what runs or be read as an option.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/system/child_process.h"

namespace morvath::plat {

class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    // Starts the file manager on `folder`; false when it is not a folder or nothing could be
    // started. Never waits for the file manager.
    virtual bool openFolder(const std::filesystem::path& folder) = 0;
};

class DesktopFolderOpener final : public FolderOpener {
public:
    static constexpr const char* kOpener = "xdg-open";

    // `program` is the opener to start; empty: kOpener found on the search path.
    explicit DesktopFolderOpener(ChildLauncher& launcher, std::filesystem::path program = {});
    bool openFolder(const std::filesystem::path& folder) override;
    // Opens a regular file with the desktop's program for its type; false when it is no regular
    // file or nothing could be started. Never waits.
    bool openFile(const std::filesystem::path& file);

    // The paths whose opener has ended unsuccessfully (a non-zero exit: xdg-open found no program
    // for them, or a signal) since the last call, oldest first; ended openers are reaped.
    std::vector<std::filesystem::path> takeFailures();

    // The openers started and not yet seen to end; each call of the above reaps those that have.
    std::size_t running() const { return running_.size(); }

private:
    struct Opened {
        std::filesystem::path path;
        std::unique_ptr<ChildProcess> opener;
    };
    // Starts the opener on `path`, which `fits` has checked.
    bool open(const std::filesystem::path& path, bool (*fits)(const std::filesystem::path&));
    void reap();

    ChildLauncher& launcher_;
    std::filesystem::path program_;
    std::vector<Opened> running_;
    std::vector<std::filesystem::path> failures_;
};

// The first regular executable file `name` in the folders of `searchPath` (a PATH value: folders
// separated by ':'), or an empty path. Relative folders, the empty one included, are skipped:
// they would make the game's working folder decide what runs.
std::filesystem::path findProgramOnPath(std::string_view name, std::string_view searchPath);

}  // namespace morvath::plat
