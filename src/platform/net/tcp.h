#pragma once
// TCP for the co-op transport program: one listening port for the host, one outgoing connection
// for the guest, IPv4 only. Every socket is non-blocking; connections have Nagle's delay off.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/byte_stream.h"

namespace morvath::plat {

class TcpListener {
public:
    virtual ~TcpListener() = default;
    // The next waiting connection, else nullptr; `peerIpv4`, when given, gets the address it came
    // from (in host order, 127.0.0.1 = 0x7F000001).
    virtual std::unique_ptr<ByteStream> accept(std::uint32_t* peerIpv4 = nullptr) = 0;
    // The port it listens on (the chosen one when it was opened on port 0).
    virtual std::uint16_t port() const = 0;
    virtual int readinessHandle() const = 0;
};

enum class TcpFault {
    none,
    portInUse,       // listening: another socket holds the port
    invalidAddress,  // connecting: not a dotted IPv4 address
    refused,         // connecting: nothing listens there
    timedOut,        // connecting: no answer in time
    failed,          // anything else
};

// Listens on every IPv4 interface at `port` (0: any free port), with SO_REUSEADDR so a port
// whose last connection is still closing can be taken again at once. The system queues many
// connections before they are accepted, so a burst of them does not turn a teammate away.
std::unique_ptr<TcpListener> listenTcp(std::uint16_t port, TcpFault& fault);

// Connects to a dotted IPv4 address, waiting at most timeoutMs. `fromIpv4`, when not empty, is
// the local address to connect from (one of this machine's, such as 127.0.0.2 on the loopback).
std::unique_ptr<ByteStream> connectTcp(std::string_view ipv4, std::uint16_t port, int timeoutMs, TcpFault& fault,
                                       std::string_view fromIpv4 = {});

// True for a dotted-quad IPv4 address as inet_pton reads it.
bool isIpv4Address(std::string_view text);

}  // namespace morvath::plat
