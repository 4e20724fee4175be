#pragma once
// The SDL2 video driver the smoke tests run on: SDL's "dummy" driver unless
// MORVATH_SMOKE_VIDEO_DRIVER names another (the test script runs them under Xvfb with "x11").

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace morvath::plat::testing {

inline std::string smokeVideoDriver() {
    const char* driver = std::getenv("MORVATH_SMOKE_VIDEO_DRIVER");
    return driver && *driver ? driver : "dummy";
}

inline void useSmokeVideoDriver() { ::setenv("SDL_VIDEODRIVER", smokeVideoDriver().c_str(), 1); }

// Whether something accepts a connection on the local socket `path` (a leading '@' names Linux's
// abstract namespace); empty when it does, else why not.
inline std::string unixSocketRefusal(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return "path too long";
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path[0] == '@') address.sun_path[0] = '\0';
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    const int error = errno;
    ::close(fd);
    return connected ? std::string() : std::strerror(error);
}

// For a failed video start: SDL's error, the driver and, on X, the display and whether a server
// still accepts connections there, so that a lost X server is told apart from a fault of ours.
inline std::string videoStartFailure(const std::string& error = "") {
    std::string report = (error.empty() ? "" : error + "; ") + "SDL video driver " + smokeVideoDriver();
    if (smokeVideoDriver() != "x11") return report;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return report + ", DISPLAY not set";
    const std::string name = display;
    report += ", DISPLAY=" + name;
    const std::size_t colon = name.rfind(':');
    const std::string host = colon == std::string::npos ? name : name.substr(0, colon);
    if (colon == std::string::npos || (!host.empty() && host != "unix")) return report + " (not a local display)";
    const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    const std::string path = "/tmp/.X11-unix/X" + number;
    const std::string refused = unixSocketRefusal(path);
    if (refused.empty() || unixSocketRefusal("@" + path).empty()) {
        return report + ", whose X server still accepts connections";
    }
    return report + ", where no X server accepts connections (" + path + ": " + refused + ")";
}

}  // namespace morvath::plat::testing
