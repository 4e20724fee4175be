/*
 * Runs the co-op network self-test on the run's transport and reports its check count. The report
 * is written after the self-test returns, so an exception leaves it unwritten.
 */
#include "checks/harness/builtin_diagnostics.h"

#include "checks/harness/report_files.h"
#include "coop/network/coop_network_self_test.h"

namespace morvath::checks {

int coopNetworkReport(CheckRun& run) {
    const int checks = coop::coopNetworkSelfTest(run.services.coopTransport);
    writeReport(run.reports() / "coop_network_checks.json",
                compactReport({{"status", jsonString("passed")}, {"checks", std::to_string(checks)}}));
    return 0;
}

}  // namespace morvath::checks
