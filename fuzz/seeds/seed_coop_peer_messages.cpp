/*
 * Registers peer conversations for fuzz_coop_peer_messages: a flags byte, then messages appended
 * in list order by appendPeerMessage. The small builders below write payloads with the game's own
 * packet codec, so a seed changes along with the format.
 */
#include "coop/codec/coop_packet.h"
#include "coop/runtime/player_input.h"
#include "../coop_peer_input.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes messages(std::uint8_t flags, std::initializer_list<std::pair<std::uint8_t, coop::CoopPacket>> list) {
    fixtures::Bytes out{flags};
    for (const auto& [kind, payload] : list) appendPeerMessage(out, kind, payload);
    return out;
}

// The parameter types set the widths written: 32 bits, 64 bits, 32 bits. Passing other types to
// writeCoop would shift the fields behind them.
coop::CoopPacket hello(std::uint32_t version, std::uint64_t fingerprint, std::uint32_t role) {
    coop::CoopPacket p;
    coop::writeCoop(p, version);
    coop::writeCoop(p, fingerprint);
    coop::writeCoop(p, role);
    return p;
}

// Fields not set here, such as yaw and strafe, keep PlayerInput's defaults.
coop::CoopPacket input(std::int32_t tick, std::int16_t move, std::uint32_t buttons) {
    coop::PlayerInput in;
    in.tick = tick;
    in.move = move;
    in.buttons = buttons;
    coop::CoopPacket p;
    coop::writeCoop(p, in);
    return p;
}

coop::CoopPacket word(std::uint32_t value) {
    coop::CoopPacket p;
    coop::writeCoop(p, value);
    return p;
}

const SeedRegistration seeds("fuzz_coop_peer_messages", [] {
    // The hellos differ only in version, 2 or 3, and the moves 1000 and 1001 sit next to each
    // other.
    return std::vector<fixtures::Bytes>{
        messages(0, {{1, hello(2, kPeerFingerprint, 0)}, {2, input(1, 500, 4)}, {2, input(2, 0, 0)}, {4, word(1)}}),
        messages(kPeerHelloFirst, {{2, input(1, 1000, 15)}, {6, {}}, {2, input(2, 1001, 0)}}),
        messages(kPeerHelloFirst, {{1, hello(2, kPeerFingerprint, 0)}}),
        messages(0, {{1, hello(3, kPeerFingerprint, 0)}}),
        messages(kPeerHelloFirst | kPeerJoin, {{3, {1, 2, 3}}, {4, word(1)}}),
        messages(kPeerHelloFirst, {{4, word(2)}, {0, {}}}),
    };
});

}  // namespace
}  // namespace morvath::fuzz
