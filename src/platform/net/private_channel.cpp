/*
 * Offers a Unix-domain socket inside a freshly made folder, takes a single client from it and
 * reports which process and user that client is. open() makes the folder, then the socket in it,
 * and passes both to a listener that the caller polls with accept(). Taking a client, or
 * destroying the listener, closes the listening socket and removes its file and folder.
 * connectPrivateChannel() is the client's half and takes the path that address() returns.
 */
#include "platform/net/private_channel.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/net/socket_stream.h"

namespace morvath::plat {

namespace {

// $XDG_RUNTIME_DIR is the user's own 0700 runtime folder where the desktop provides one.
std::string runtimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        struct stat info {};
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return runtime;
    }
    return "/tmp";
}

bool fillAddress(sockaddr_un& address, const std::string& path) {
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating null must fit too: with Linux's 108 bytes in sun_path, 107 characters pass
    // and 108 are refused, not cut short.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

class UnixChannelListener final : public PrivateChannelListener {
public:
    UnixChannelListener(int fd, std::string folder, std::string path)
        : fd_(fd), folder_(std::move(folder)), path_(std::move(path)) {}
    ~UnixChannelListener() override { shut(); }

    std::string address() const override { return path_; }

    std::optional<AcceptedClient> accept() override {
        if (fd_ < 0) return std::nullopt;
        // An accepted socket does not inherit the listener's flags on Linux, so both are asked for
        // again. No client yet and a real error look the same to the caller.
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return std::nullopt;
        ucred credentials {};
        socklen_t size = sizeof credentials;
        AcceptedClient accepted {std::make_unique<SocketStream>(client), {}};
        // The kernel records these at connect time. If they cannot be read, the peer keeps process
        // 0 and sameUser false.
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
            accepted.peer.processId = static_cast<std::uint32_t>(credentials.pid);
            accepted.peer.sameUser = credentials.uid == ::geteuid();
        }
        shut();  // one client only: nobody can find the channel any more
        return accepted;
    }

private:
    void shut() {
        // After accept() has shut the channel, the destructor's call ends here. In the steps below
        // the socket file goes first, as rmdir removes only an empty folder.
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
        ::rmdir(folder_.c_str());
    }

    int fd_;
    std::string folder_;
    std::string path_;
};

}  // namespace

std::unique_ptr<PrivateChannelListener> HostPrivateChannels::open(const std::string& name, ChannelOpenFault& fault) {
    fault = ChannelOpenFault::none;
    std::string pattern = runtimeFolder() + "/morvath-coop-XXXXXX";
    std::vector<char> folderName(pattern.begin(), pattern.end());
    folderName.push_back('\0');
    // mkdtemp makes the folder with mode 0700: only this user can reach the socket inside it.
    if (::mkdtemp(folderName.data()) == nullptr) {
        fault = ChannelOpenFault::cannotProtect;
        return nullptr;
    }
    const std::string folder = folderName.data();
    const std::string path = folder + "/" + name;

    sockaddr_un address {};
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool made = fd >= 0 && fillAddress(address, path) &&
                      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(fd, 1) == 0;
    if (!made) {
        if (fd >= 0) ::close(fd);
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
        fault = ChannelOpenFault::cannotCreate;
        return nullptr;
    }
    return std::make_unique<UnixChannelListener>(fd, folder, path);
}

std::unique_ptr<ByteStream> connectPrivateChannel(const std::string& address) {
    sockaddr_un target {};
    if (!fillAddress(target, address)) return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // Connects while still blocking, so a full queue at the listener makes it wait instead of
    // failing at once; the socket turns non-blocking only afterwards.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketStream>(fd);
}

}  // namespace morvath::plat
