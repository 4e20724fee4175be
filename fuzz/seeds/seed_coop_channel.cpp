/*
 * Registers channel streams for fuzz_coop_channel, each a list of cut sizes followed by frames in
 * the order given. The frames include empty payloads, control characters in a text and a snapshot
 * that no connected frame precedes.
 */
#include "seed_registry.h"
#include "transport/channel_frame.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes text(std::string_view s) { return {s.begin(), s.end()}; }

// The cut sizes first (count in the first byte), then the channel stream.
fixtures::Bytes stream(fixtures::Bytes cuts, std::initializer_list<std::pair<std::uint32_t, fixtures::Bytes>> frames) {
    // The count has to fit one byte, so a seed can carry at most 255 cuts. Cuts of 0, 3 and 11
    // give the bytes 3, 0, 3, 11, and the first frame starts right after them.
    fixtures::Bytes out {static_cast<std::uint8_t>(cuts.size())};
    out.insert(out.end(), cuts.begin(), cuts.end());
    for (const auto& [kind, payload] : frames) transport::appendChannelFrame(out, kind, payload);
    return out;
}

const SeedRegistration seeds("fuzz_coop_channel", [] {
    using namespace transport;
    return std::vector<fixtures::Bytes> {
        stream({}, {{kKindStatus, text("Waiting for teammate")}, {kKindInvitation, fixtures::Bytes(88, 'Q')}}),
        stream({0, 3, 11}, {{kKindConnected, text("Connected")}, {kKindSnapshot, fixtures::Bytes(300, 7)},
                            {kKindHeartbeat, {}}, {kKindLeave, {}}, {kKindHello, fixtures::Bytes(16, 1)}}),
        stream({5}, {{kKindSnapshot, text("before connected")}}),
        stream({1, 200}, {{kKindStatus, text("line\r\nbreaks\x1b")}, {kKindError, text("Port 27872 already in use")}}),
    };
});

}  // namespace
}  // namespace morvath::fuzz
