/*
 * Seeds the delta decoder with a 600-byte baseline and deltas against it: two from the state
 * encoder, one from the replay encoder and three written by hand.
 */
#include "../split_input.h"
#include "coop/codec/state_delta.h"
#include "scene/replay_file.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

using fixtures::Bytes;
using fixtures::ByteWriter;

// The baseline, then the expected length and the delta.
Bytes input(const Bytes& baseline, std::uint16_t expected, const Bytes& delta) {
    return joinInput(baseline, ByteWriter().u16(expected).bytes(delta).take());
}

const SeedRegistration seeds("fuzz_state_delta", [] {
    Bytes before(600);
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(i * 7);
    Bytes after = before;
    // The changed bytes include two neighbours, 300 and 301, and the very last byte, 599.
    for (const std::size_t i : {3u, 20u, 38u, 300u, 301u, 599u}) after[i] ^= 0x55;

    // The encoder gets its own copy, as before must stay intact for the seeds and the replay
    // baseline.
    Bytes sent = before;
    coop::CoopPacket bridged;
    coop::encodeStateDelta(bridged, after, sent);
    Bytes empty;
    coop::CoopPacket reset;
    coop::encodeStateDelta(reset, after, empty);
    ReplayFile replay;
    replay.baseline = before;
    coop::CoopPacket chunked;
    replay.encodeDelta(chunked, after);

    // The hand-written deltas are a leading word, runs of offset, length and bytes, then
    // 0xFFFFFFFF. The run at 590 of length 11 ends at 601, one past the state; the one at 99 ends
    // exactly at the expected 100.
    return std::vector<Bytes>{
        input(before, 600, bridged),
        input(Bytes{}, 600, reset),
        input(before, 600, chunked),
        input(before, 600, ByteWriter().u32(0).u32(0xFFFFFFFF).take()),
        input(before, 600, ByteWriter().u32(0).u32(590).u32(11).zeros(11).u32(0xFFFFFFFF).take()),
        input(before, 100, ByteWriter().u32(1).u32(99).u32(1).u8(9).u32(0xFFFFFFFF).take()),
    };
});

}  // namespace
}  // namespace morvath::fuzz
