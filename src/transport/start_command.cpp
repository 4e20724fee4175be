/*
 * Turns a start command into text and back. Both builders write three bars, so the parser can
 * insist on exactly four fields, empty ones included, and then tells the roles apart by the letter
 * and by which fields are empty. The builders check nothing: a bar inside an address changes the
 * field count, and parsing then refuses the text.
 */
#include "transport/start_command.h"

#include <vector>

namespace morvath::transport {

std::string hostStartCommand(std::uint16_t port) { return "H||" + std::to_string(port) + "|"; }

std::string joinStartCommand(std::string_view address, std::uint16_t port, std::string_view invitation) {
    std::string command = "J|";
    command += address;
    command += "|" + std::to_string(port) + "|";
    command += invitation;
    return command;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return std::nullopt;  // stops before any overflow, whatever the length
    }
    // Leading zeros are accepted, so "007" gives 7, while "0" and "000" are refused here.
    if (value == 0) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<StartCommand> parseStartCommand(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t bar = text.find('|', from);
        // The last field has no bar after it and runs to the end: "H||4000|" gives "H", "", "4000"
        // and "".
        fields.push_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    if (fields.size() != 4) return std::nullopt;
    const std::optional<std::uint16_t> port = parsePort(fields[2]);
    if (!port) return std::nullopt;
    StartCommand command;
    command.port = *port;
    if (fields[0] == "H" && fields[1].empty() && fields[3].empty()) {
        command.role = StartCommand::Role::host;
        return command;
    }
    if (fields[0] == "J" && !fields[1].empty() && !fields[3].empty()) {
        command.role = StartCommand::Role::join;
        command.address = fields[1];
        command.invitation = fields[3];
        return command;
    }
    return std::nullopt;
}

}  // namespace morvath::transport
