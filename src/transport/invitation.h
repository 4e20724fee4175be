#pragma once
// The invitation a host's transport makes and its player hands to the teammate: 88 characters of
// "A-Z a-z 0-9 + / =", which are the base64 form of 66 random bytes. Those bytes are the secret
// both transports prove they hold; the invitation itself never crosses the network.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "transport/secret.h"

namespace morvath::transport {

inline constexpr std::size_t kInvitationLength = 88;
inline constexpr std::size_t kInvitationSecretSize = 66;
using InvitationSecret = Secret<kInvitationSecretSize>;

// The characters an invitation may hold (the game checks typed invitations against them).
constexpr bool isInvitationCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// A fresh invitation from 66 random bytes.
std::string makeInvitation();

// The secret an invitation carries; nothing when the text is not one our transports make (another
// length, padding, or a character outside the alphabet).
std::optional<InvitationSecret> decodeInvitation(std::string_view text);

}  // namespace morvath::transport
