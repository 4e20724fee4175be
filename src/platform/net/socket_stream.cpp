/*
 * Moves bytes over one owned socket without waiting, turning each system call's result into a
 * status and a byte count; a short transfer is still ok, with the smaller count.
 */
#include "platform/net/socket_stream.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace morvath::plat {

namespace {
StreamResult faultOf(int error) {
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
        return {StreamStatus::wouldBlock, 0};
    case EPIPE:
    case ECONNRESET:
        return {StreamStatus::closed, 0};
    default:
        return {StreamStatus::failed, 0};
    }
}
}  // namespace

SocketStream::~SocketStream() {
    if (fd_ >= 0) ::close(fd_);
}

StreamResult SocketStream::send(std::span<const std::uint8_t> data) {
    if (data.empty()) return {};
    // MSG_NOSIGNAL makes a broken connection return EPIPE, which maps to closed, instead of
    // raising SIGPIPE.
    const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) return faultOf(errno);
    return {StreamStatus::ok, static_cast<std::size_t>(sent)};
}

StreamResult SocketStream::receive(std::span<std::uint8_t> into) {
    if (into.empty()) return {};
    const ssize_t got = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
    if (got < 0) return faultOf(errno);
    // Empty buffers returned earlier, so zero here means the peer finished sending.
    if (got == 0) return {StreamStatus::closed, 0};
    return {StreamStatus::ok, static_cast<std::size_t>(got)};
}

}  // namespace morvath::plat
