#pragma once
// The game's start command to its transport program (the payload of the first channel frame),
// ASCII fields separated by "|":
//   host: "H||<port>|"
//   join: "J|<IPv4 address>|<port>|<invitation>"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvath::transport {

struct StartCommand {
    enum class Role { host, join };
    Role role = Role::host;
    std::string address;     // join only, as the player typed it
    std::uint16_t port = 0;  // 1..65535
    std::string invitation;  // join only
};

std::string hostStartCommand(std::uint16_t port);
std::string joinStartCommand(std::string_view address, std::uint16_t port, std::string_view invitation);

// Reads a start command; nothing when it is malformed (wrong role letter, field count or port).
std::optional<StartCommand> parseStartCommand(std::string_view text);

// A port written in decimal digits only (no sign, blank or leading "+"), 1..65535; nothing
// otherwise, however many digits it has.
std::optional<std::uint16_t> parsePort(std::string_view text);

}  // namespace morvath::transport
