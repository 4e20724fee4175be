#pragma once
// The co-op network self-check: the co-op wire end to end on one machine without a window. The
// state-delta codec on a 4 MiB state, then real sessions, each starting its own transport
// program: hosting on loopback ports, an occupied port, a host port freed by closing, refused
// invitations, a connection, a large encrypted state message, a stream of mixed-size messages
// unchanged and in order, and a noticed disconnect.

#include <cstdint>

#include "coop/network/coop_session.h"

namespace morvath::coop {

inline constexpr int kCoopNetworkChecks = 14;

struct CoopNetworkSelfTestOptions {
    std::uint32_t hostPort = 27872;    // must be free
    std::uint32_t retryPort = 27873;   // must be free
    std::uint64_t stepWaitMs = 10000;  // how long a step waits for the transport to answer
};

// Returns 14 when every step passes; else throws std::runtime_error with the failing step's
// sentence. Every session it made is gone either way.
int coopNetworkSelfTest(const CoopTransportSetup& setup, const CoopNetworkSelfTestOptions& options = {});

}  // namespace morvath::coop
