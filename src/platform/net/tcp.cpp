/*
 * Opens IPv4 sockets for listening and connecting and hands each finished one to an object that
 * closes it. Until that hand-over, the listening and connecting functions close the descriptor
 * themselves on failure and report the cause through the fault. Accepted and connected sockets
 * both become a SocketStream, so the two ends send and receive through the same code. Accepting
 * returns at once, while connecting may wait in poll.
 */
#include "platform/net/tcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/socket_stream.h"

namespace morvath::plat {

namespace {

// Connections the system completes before the program accepts them.
constexpr int kListenQueue = 512;

void quickSends(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

class HostTcpListener final : public TcpListener {
public:
    HostTcpListener(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
    ~HostTcpListener() override { ::close(fd_); }

    std::unique_ptr<ByteStream> accept(std::uint32_t* peerIpv4) override {
        sockaddr_in peer {};
        socklen_t size = sizeof peer;
        const int client = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return nullptr;
        quickSends(client);
        if (peerIpv4) *peerIpv4 = peer.sin_family == AF_INET ? ntohl(peer.sin_addr.s_addr) : 0;
        return std::make_unique<SocketStream>(client);
    }
    std::uint16_t port() const override { return port_; }
    int readinessHandle() const override { return fd_; }

private:
    int fd_;
    std::uint16_t port_;
};

bool parseIpv4(std::string_view text, in_addr& address) {
    if (text.empty() || text.size() > 15) return false;
    const std::string copy(text);
    return ::inet_pton(AF_INET, copy.c_str(), &address) == 1;
}

}  // namespace

bool isIpv4Address(std::string_view text) {
    in_addr address {};
    return parseIpv4(text, address);
}

std::unique_ptr<TcpListener> listenTcp(std::uint16_t port, TcpFault& fault) {
    fault = TcpFault::none;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fault = TcpFault::failed;
        return nullptr;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is read before close, which could overwrite it.
        fault = errno == EADDRINUSE ? TcpFault::portInUse : TcpFault::failed;
        ::close(fd);
        return nullptr;
    }
    // getsockname overwrites the address with the one really bound, so a request for port 0 yields
    // the port the system chose.
    socklen_t size = sizeof address;
    if (::listen(fd, kListenQueue) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        fault = errno == EADDRINUSE ? TcpFault::portInUse : TcpFault::failed;
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<HostTcpListener>(fd, ntohs(address.sin_port));
}

std::unique_ptr<ByteStream> connectTcp(std::string_view ipv4, std::uint16_t port, int timeoutMs, TcpFault& fault,
                                       std::string_view fromIpv4) {
    fault = TcpFault::none;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    if (!parseIpv4(ipv4, address.sin_addr) || (!fromIpv4.empty() && !parseIpv4(fromIpv4, local.sin_addr))) {
        fault = TcpFault::invalidAddress;
        return nullptr;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fault = TcpFault::failed;
        return nullptr;
    }
    // The local port stays 0, so the system picks one; only the source address is fixed.
    if (!fromIpv4.empty() && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        fault = TcpFault::failed;
        ::close(fd);
        return nullptr;
    }
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        // A non-blocking connect normally ends up here: the handshake goes on in the background,
        // and the socket turns writable once it succeeds or fails.
        if (error == EINPROGRESS) {
            pollfd watch {fd, POLLOUT, 0};
            const int ready = ::poll(&watch, 1, timeoutMs);
            socklen_t size = sizeof error;
            // When poll reports the socket ready, getsockopt replaces EINPROGRESS in error with
            // the handshake's outcome: 0 when connected, or a code such as ECONNREFUSED, which
            // becomes refused below.
            if (ready == 0) error = ETIMEDOUT;
            else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = EIO;
        }
    }
    if (error != 0) {
        fault = error == ECONNREFUSED ? TcpFault::refused : error == ETIMEDOUT ? TcpFault::timedOut : TcpFault::failed;
        ::close(fd);
        return nullptr;
    }
    quickSends(fd);
    return std::make_unique<SocketStream>(fd);
}

}  // namespace morvath::plat
