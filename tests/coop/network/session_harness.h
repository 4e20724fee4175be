#pragma once
// Real co-op sessions in a test: the system's channels and child processes, the transport
// program or its stand-in, loopback ports nobody else holds, and pumping on real time.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "coop/network/coop_session.h"
#include "platform/net/private_channel.h"
#include "platform/net/tcp.h"
#include "platform/system/child_process.h"
#include "platform/system/clock.h"

namespace morvath::coop::testing {

inline const std::filesystem::path kTransportProgram = MORVATH_TEST_TRANSPORT;
inline const std::filesystem::path kStandInProgram = MORVATH_TEST_STAND_IN;

// What sessions need to start real programs; `standInMode` reaches only the stand-in.
struct RealSystem {
    explicit RealSystem(const std::string& standInMode = "")
        : launcher(standInMode.empty() ? std::vector<std::string> {}
                                       : std::vector<std::string> {"COOP_STAND_IN_MODE=" + standInMode}) {}
    CoopTransportSetup setup(const std::filesystem::path& program) { return {&channels, &launcher, &clock, program}; }
    CoopSessionOwner session(const std::filesystem::path& program) {
        CoopSessionOwner owner;
        createCoopSession(owner, setup(program));
        return owner;
    }

    plat::HostPrivateChannels channels;
    plat::HostChildLauncher launcher;
    plat::SteadyMillisecondClock clock;
};

// A port that was free a moment ago (parallel tests each take their own).
inline std::uint16_t freePort() {
    plat::TcpFault fault {};
    const auto listener = plat::listenTcp(0, fault);
    return listener ? listener->port() : 0;
}

// Pumps the sessions every millisecond until `done` holds or `ms` milliseconds passed.
inline bool pumpUntil(std::initializer_list<CoopSession*> sessions, const std::function<bool()>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        for (CoopSession* session : sessions) pumpCoopTransport(*session);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline bool hostWithInvitation(CoopSession& host, std::uint16_t port) {
    return hostCoopSession(host, port) &&
           pumpUntil({&host}, [&] { return !coopInvitationText(host).empty() || !isCoopSessionActive(host); }, 10000) &&
           coopInvitationText(host).size() == 88;
}

inline bool joinAndConnect(CoopSession& host, CoopSession& guest, std::uint16_t port) {
    return joinCoopSession(guest, "127.0.0.1", port, coopInvitationText(host)) &&
           pumpUntil({&host, &guest},
                     [&] {
                         return (isCoopConnected(host) && isCoopConnected(guest)) || !isCoopSessionActive(host) ||
                                !isCoopSessionActive(guest);
                     },
                     15000) &&
           isCoopConnected(host) && isCoopConnected(guest);
}

}  // namespace morvath::coop::testing
