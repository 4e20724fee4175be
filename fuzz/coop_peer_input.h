#pragma once
// The input of fuzz_coop_peer_messages: a flags byte (bit 0: the teammate's valid hello comes
// first; bit 1: this side joins instead of hosting), then messages of a kind byte (taken modulo
// 7), a little-endian u16 length and that many payload bytes (fewer when the input ends).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace morvath::fuzz {

inline constexpr std::uint8_t kPeerHelloFirst = 1;
inline constexpr std::uint8_t kPeerJoin = 2;
// Every side of the fuzz program builds the same fingerprint; a seed's hello carries it.
inline constexpr std::uint64_t kPeerFingerprint = 0x5EED5EED5EED5EEDull;

struct PeerMessage {
    std::uint32_t kind = 0;
    std::span<const std::uint8_t> payload;
};

inline std::vector<PeerMessage> peerMessages(std::span<const std::uint8_t> input) {
    std::vector<PeerMessage> messages;
    std::size_t at = 1;
    while (at + 3 <= input.size()) {
        const std::uint32_t kind = input[at] % 7;
        const std::size_t length = input[at + 1] | (std::size_t{input[at + 2]} << 8);
        at += 3;
        const std::size_t taken = std::min(length, input.size() - at);
        messages.push_back({kind, input.subspan(at, taken)});
        at += taken;
    }
    return messages;
}

inline void appendPeerMessage(std::vector<std::uint8_t>& out, std::uint8_t kind, std::span<const std::uint8_t> payload) {
    out.push_back(kind);
    out.push_back(static_cast<std::uint8_t>(payload.size()));
    out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace morvath::fuzz
