#pragma once
// The private channel between the game program and a helper program it starts: a local stream
// socket in a folder that only this user can enter. The game listens; exactly one client may
// connect, and the game learns which process that client is, so it can refuse any other.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/byte_stream.h"

namespace morvath::plat {

struct ChannelPeer {
    std::uint32_t processId = 0;
    bool sameUser = false;  // the client runs as the user that opened the channel
};

struct AcceptedClient {
    std::unique_ptr<ByteStream> stream;
    ChannelPeer peer;
};

class PrivateChannelListener {
public:
    virtual ~PrivateChannelListener() = default;
    // What the client is told to connect to.
    virtual std::string address() const = 0;
    // The first client once one has connected, else nothing. After a client is taken the channel
    // can no longer be reached: its name is gone, so no second client can follow.
    virtual std::optional<AcceptedClient> accept() = 0;
};

enum class ChannelOpenFault {
    none,
    cannotProtect,  // no private place for the channel could be made
    cannotCreate,   // the channel itself could not be made
};

class PrivateChannels {
public:
    virtual ~PrivateChannels() = default;
    // Opens a channel named `name` (a plain file name); nullptr with the fault set on failure.
    virtual std::unique_ptr<PrivateChannelListener> open(const std::string& name, ChannelOpenFault& fault) = 0;
};

// AF_UNIX stream sockets in a fresh 0700 folder under $XDG_RUNTIME_DIR (else /tmp); the client is
// identified by SO_PEERCRED. Removing the listener removes the socket file and its folder.
class HostPrivateChannels final : public PrivateChannels {
public:
    std::unique_ptr<PrivateChannelListener> open(const std::string& name, ChannelOpenFault& fault) override;
};

// The helper's side: connects to a channel by the address it was given; nullptr when it cannot.
std::unique_ptr<ByteStream> connectPrivateChannel(const std::string& address);

}  // namespace morvath::plat
