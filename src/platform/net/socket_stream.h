#pragma once
// The one stream over a connected socket descriptor, shared by the private channel and TCP.

#include "platform/net/byte_stream.h"

namespace morvath::plat {

// Owns a connected, non-blocking socket descriptor and closes it.
class SocketStream final : public ByteStream {
public:
    explicit SocketStream(int descriptor) : fd_(descriptor) {}
    ~SocketStream() override;
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    StreamResult send(std::span<const std::uint8_t> data) override;
    StreamResult receive(std::span<std::uint8_t> into) override;
    int readinessHandle() const override { return fd_; }

private:
    int fd_;
};

}  // namespace morvath::plat
