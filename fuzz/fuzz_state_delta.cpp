// A state delta applied to a receiver's baseline (split_input.h: the baseline, then a u16 expected
// length and the delta). A refused delta leaves the baseline and the reader as they were; an
// applied one gives a state that both encoders, run against the old baseline, describe again in
// deltas the decoder turns back into the same state.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "coop/codec/state_delta.h"
#include "core/little_endian.h"
#include "scene/replay_file.h"
#include "split_input.h"

namespace {

using namespace morvath;
using namespace morvath::coop;
using Bytes = std::vector<std::uint8_t>;

bool knownError(const std::runtime_error& e) {
    for (const std::string_view text : {"Invalid co-op delta reset", "Missing co-op state baseline",
                                        "Invalid co-op state delta", "Truncated co-op packet"}) {
        if (text == e.what()) return true;
    }
    return false;
}

// Applies `delta` to a copy of `from`; it must be accepted whole.
Bytes applied(const CoopPacket& delta, const Bytes& from, std::size_t length) {
    Bytes receiver = from;
    CoopPacketReader reader(delta);
    applyStateDelta(reader, receiver, length);
    reader.requireEnd();
    return receiver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [baselineBytes, rest] = fuzz::splitInput(data, size);
    if (rest.size() < 2) return 0;
    const Bytes original(baselineBytes.begin(), baselineBytes.end());
    const std::size_t expected = le::u16(rest.data());
    const auto delta = rest.subspan(2);

    Bytes baseline = original;
    CoopPacketReader reader(delta);
    try {
        applyStateDelta(reader, baseline, expected);
    } catch (const std::runtime_error& e) {
        if (!knownError(e) || baseline != original || reader.position() != 0) __builtin_trap();
        return 0;
    }
    if (baseline.size() != expected) __builtin_trap();

    // Write the new state again against the old baseline, with both encoders.
    Bytes sent = original;
    CoopPacket coop;
    encodeStateDelta(coop, baseline, sent);
    if (sent != baseline || applied(coop, original, expected) != baseline) __builtin_trap();

    ReplayFile replay;
    replay.baseline = original;
    CoopPacket chunked;
    replay.encodeDelta(chunked, baseline);
    if (replay.baseline != baseline || applied(chunked, original, expected) != baseline) __builtin_trap();
    return 0;
}
