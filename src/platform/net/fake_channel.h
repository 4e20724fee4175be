#pragma once
// In-memory streams and private channels for tests: the test plays the other program, reads what
// the code under test sent and scripts what it receives, short writes and failures included.

#include <deque>
#include <limits>
#include <memory>
#include <optional>

#include "platform/net/private_channel.h"

namespace morvath::plat {

class FakeByteStream final : public ByteStream {
public:
    struct Shared;
    FakeByteStream(std::shared_ptr<Shared> shared, int side) : shared_(std::move(shared)), side_(side) {}
    ~FakeByteStream() override;

    StreamResult send(std::span<const std::uint8_t> data) override;
    StreamResult receive(std::span<std::uint8_t> into) override;

    // Ends this side: the other end reads `closed` once it has read everything sent before.
    void close();
    // Bytes sent to this end and not read yet.
    std::size_t unread() const;

    std::size_t sendLimit = std::numeric_limits<std::size_t>::max();  // most bytes one send takes
    std::optional<StreamStatus> nextSendFault;                         // the next send returns this
    std::optional<StreamStatus> nextReceiveFault;                      // the next receive returns this
    std::size_t receiveCalls = 0;

private:
    std::shared_ptr<Shared> shared_;
    int side_;
};

struct FakeStreamPair {
    std::unique_ptr<FakeByteStream> first;
    std::unique_ptr<FakeByteStream> second;
};

// Two connected ends; each direction holds at most `capacity` unread bytes, a fuller one makes
// sends short or `wouldBlock`.
FakeStreamPair makeFakeStreamPair(std::size_t capacity = std::size_t {64} << 20);

class FakePrivateChannels final : public PrivateChannels {
public:
    struct ListenerState;
    std::unique_ptr<PrivateChannelListener> open(const std::string& name, ChannelOpenFault& fault) override;

    ChannelOpenFault failWith = ChannelOpenFault::none;  // open() fails this way when set
    int opened = 0;
    std::string lastName;

    // True while the latest channel exists and has not taken a client yet.
    bool listening() const;
    // Connects a client that the channel will see as `peer`; returns the client's end, or nullptr
    // when no channel takes clients.
    std::unique_ptr<FakeByteStream> connect(ChannelPeer peer, std::size_t capacity = std::size_t {64} << 20);
    // The channel's own end of the latest connection, to script its faults; valid while the code
    // under test holds that stream.
    FakeByteStream* serverEnd = nullptr;

private:
    std::shared_ptr<ListenerState> latest_;
};

}  // namespace morvath::plat
