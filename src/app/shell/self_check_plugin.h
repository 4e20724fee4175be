#pragma once
// The program's self-checks: the command the command line selected, from the checks library's
// table, run on the program's Scene with the program's frame composer, replay services and co-op
// transport.

#include <optional>

#include "app/program_plugins.h"
#include "checks/harness/check_run.h"

namespace morvath::app {

// What the selected command is given of the command line.
checks::CheckRun checkRunOf(Scene& scene, checks::CheckServices& services, const CommandLine& commandLine);

class SelfCheckCommands final : public SelfCheckPlugin {
public:
    explicit SelfCheckCommands(checks::CheckServices services) : services_(std::move(services)) {}
    // Nothing when the build has no command for the selected option.
    std::optional<int> run(Scene& scene, const CommandLine& commandLine) override;

private:
    checks::CheckServices services_;
};

}  // namespace morvath::app
