#pragma once
// A child launcher for tests: nothing is started; the test decides when a child "ends".

#include <memory>
#include <vector>

#include "platform/system/child_process.h"

namespace morvath::plat {

class FakeChildLauncher final : public ChildLauncher {
public:
    struct Record {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        ChildOptions options;
        std::uint32_t processId = 0;
        bool exited = false;
        std::optional<int> exitCode;
        int terminations = 0;
        std::uint32_t lastGraceMs = 0;
    };

    using ChildLauncher::start;
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& program, std::span<const std::string> arguments,
                                        const ChildOptions& options) override;

    bool refuseStarts = false;          // start() then fails as a missing program would
    std::uint32_t nextProcessId = 4000;  // ids handed out in order

    // Every start so far, oldest first; records outlive their processes.
    const std::vector<std::shared_ptr<Record>>& started() const { return started_; }
    // The latest start; the test ends it with `latest().exited = true`.
    Record& latest() { return *started_.back(); }

private:
    std::vector<std::shared_ptr<Record>> started_;
};

}  // namespace morvath::plat
