#pragma once
// Helper programs the game starts: an argument list handed over as it is (no shell, no quoting),
// standard streams on /dev/null, no other descriptor inherited.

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
    virtual void terminate(std::uint32_t graceMs) = 0;
};

class ChildLauncher {
public:
    virtual ~ChildLauncher() = default;
    // Starts `program` with `arguments` after its own path; nullptr when it cannot be started.
    virtual std::unique_ptr<ChildProcess> start(const std::filesystem::path& program,
                                                std::span<const std::string> arguments) = 0;
};

// posix_spawn. A child that is still running when its object goes away is killed and reaped.
class HostChildLauncher final : public ChildLauncher {
public:
    // `extraEnvironment` ("NAME=value" entries) is added to the inherited environment.
    explicit HostChildLauncher(std::vector<std::string> extraEnvironment = {})
        : extraEnvironment_(std::move(extraEnvironment)) {}
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& program,
                                        std::span<const std::string> arguments) override;

private:
    std::vector<std::string> extraEnvironment_;
};

// This program's own process id.
std::uint32_t currentProcessId();

}  // namespace morvath::plat
