#include "platform/system/termination_request.h"

#include <csignal>
#include <signal.h>

namespace morvath::plat {
namespace {

volatile std::sig_atomic_t requested = 0;

void onTermination(int) { requested = 1; }

}  // namespace

void catchTerminationRequest() {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait in progress ends at once
    ::sigaction(SIGTERM, &action, nullptr);
}

bool terminationRequested() { return requested != 0; }

}  // namespace morvath::plat
