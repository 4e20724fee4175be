/*
 * Decides from the caller's list alone whether a new connection gets a place and when an old one
 * has run out of time. Nothing is changed here: the caller must drop the entry named by `evict`.
 */
#include "transport/handshake_admission.h"

#include <algorithm>

namespace morvath::transport {

Admission admitHandshake(std::span<const HandshakeEntry> pending, std::uint32_t address) {
    // The newcomer has said nothing yet: it may only take the place of another that said nothing.
    const auto oldestSilent = [&](auto&& alsoHolds) -> Admission {
        // The list is ordered oldest first, so the first match is the oldest.
        const auto silent = std::find_if(pending.begin(), pending.end(),
                                         [&](const HandshakeEntry& e) { return !e.heard && alsoHolds(e); });
        if (silent == pending.end()) return {Admission::Verdict::refuse, 0};
        return {Admission::Verdict::admitAfterEvicting, static_cast<std::size_t>(silent - pending.begin())};
    };
    const auto fromAddress = std::count_if(pending.begin(), pending.end(),
                                           [address](const HandshakeEntry& e) { return e.address == address; });
    // Checked before the total, so an address already holding four must give up one of its own
    // even when places are free.
    if (static_cast<std::size_t>(fromAddress) >= kMaxHandshakesPerAddress) {
        return oldestSilent([address](const HandshakeEntry& e) { return e.address == address; });
    }
    if (pending.size() < kMaxHandshakes) return {Admission::Verdict::admit, 0};
    return oldestSilent([](const HandshakeEntry&) { return true; });
}

bool handshakeOverdue(const HandshakeEntry& entry, std::uint64_t now) {
    const std::uint64_t limit = entry.helloTaken ? kHandshakeMs : kFirstMessageMs;
    // `now` must not be earlier than acceptedAt, or the unsigned difference wraps. An age equal to
    // the limit is still in time.
    return now - entry.acceptedAt > limit;
}

}  // namespace morvath::transport
