#pragma once
// Helper programs the game and the launcher start: an argument list handed over as it is (no
// shell, no quoting), standard input on /dev/null, output on /dev/null or a log file, no other
// descriptor inherited.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvath::plat {

class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual std::uint32_t id() const = 0;
    // True once the process has ended; never waits.
    virtual bool hasExited() = 0;
    // The exit code once it ended by itself; nothing while it runs or when a signal ended it.
    virtual std::optional<int> exitCode() const = 0;
    // Asks it to end, gives it up to graceMs, then ends it outright; returns once it is gone.
    // A child in a process group of its own is ended with its whole group.
    virtual void terminate(std::uint32_t graceMs) = 0;
};

// How a child is started, beyond its program and arguments.
struct ChildOptions {
    // Non-empty: standard output and standard error go to this file, created or replaced (to
    // /dev/null when it cannot be opened). Empty: both go to /dev/null.
    std::filesystem::path logFile;
    // The child works in its program's folder (else in the starter's working folder).
    bool inProgramFolder = false;
    // The child leads a process group of its own, so terminate() also ends what it started.
    bool ownProcessGroup = false;
    // The child keeps running when its object goes away (else it is killed and reaped then).
    bool outlivesOwner = false;
};

class ChildLauncher {
public:
    virtual ~ChildLauncher() = default;
    // Starts `program` with `arguments` after its own path; nullptr when it cannot be started
    // (missing, not executable, its folder gone).
    virtual std::unique_ptr<ChildProcess> start(const std::filesystem::path& program,
                                                std::span<const std::string> arguments,
                                                const ChildOptions& options) = 0;
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& program, std::span<const std::string> arguments) {
        return start(program, arguments, ChildOptions{});
    }
};

// posix_spawn. A child that is still running when its object goes away is killed and reaped,
// unless it outlives its owner.
class HostChildLauncher final : public ChildLauncher {
public:
    // `extraEnvironment` ("NAME=value" entries) is added to the inherited environment.
    explicit HostChildLauncher(std::vector<std::string> extraEnvironment = {})
        : extraEnvironment_(std::move(extraEnvironment)) {}
    using ChildLauncher::start;
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& program, std::span<const std::string> arguments,
                                        const ChildOptions& options) override;

private:
    std::vector<std::string> extraEnvironment_;
};

// This program's own process id.
std::uint32_t currentProcessId();

// Whether a process of that id runs now (any user's; a zombie counts until it is reaped).
bool processRunning(std::uint32_t processId);

}  // namespace morvath::plat
