#pragma once
// Opening a folder in the desktop's file manager: xdg-open started with the folder's absolute
// path as its one argument, through an argument list and never a shell, so no character of a
// folder name can change what runs or be read as an option.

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

    // The openers started and not yet seen to end; each call reaps those that have.
    std::size_t running() const { return running_.size(); }

private:
    ChildLauncher& launcher_;
    std::filesystem::path program_;
    std::vector<std::unique_ptr<ChildProcess>> running_;
};

// The first regular executable file `name` in the folders of `searchPath` (a PATH value: folders
// separated by ':'), or an empty path. Relative folders, the empty one included, are skipped:
// they would make the game's working folder decide what runs.
std::filesystem::path findProgramOnPath(std::string_view name, std::string_view searchPath);

}  // namespace morvath::plat
