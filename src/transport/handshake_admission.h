#pragma once
// Which connections a host keeps while they authenticate. Anyone can open connections to the
// host's port, so a stranger must never be able to push a teammate out: a teammate's first
// handshake message follows its connection at once, so a connection that has said nothing is the
// first to go, one that has begun the handshake is never dropped for a newer one, and no single
// address holds more than a few of the places.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvath::transport {

inline constexpr std::size_t kMaxHandshakes = 32;             // handshakes a host runs at once
inline constexpr std::size_t kMaxHandshakesPerAddress = 4;    // of them from one address
inline constexpr std::uint64_t kFirstMessageMs = 3000;        // the joiner's hello must be whole by then
inline constexpr std::uint64_t kHandshakeMs = 10000;          // and the whole handshake done by then

// A connection in the middle of its handshake, as the admission sees it.
struct HandshakeEntry {
    std::uint32_t address = 0;   // the IPv4 address it came from
    std::uint64_t acceptedAt = 0;
    bool heard = false;          // it has sent at least one byte
    bool helloTaken = false;     // its whole hello arrived and was answered
};

// What to do with a new connection from `address`, given the handshakes under way (oldest
// first): take it; take it after dropping the entry at `evict`; or turn it away. An address that
// holds its share gets a place only from its own oldest silent connection; otherwise, with every
// place taken, the oldest silent connection of any address gives way.
struct Admission {
    enum class Verdict { admit, admitAfterEvicting, refuse };
    Verdict verdict = Verdict::admit;
    std::size_t evict = 0;
};
Admission admitHandshake(std::span<const HandshakeEntry> pending, std::uint32_t address);

// Whether the entry has run out of time at `now`: no whole hello within kFirstMessageMs, or no
// finished handshake within kHandshakeMs.
bool handshakeOverdue(const HandshakeEntry& entry, std::uint64_t now);

}  // namespace morvath::transport
