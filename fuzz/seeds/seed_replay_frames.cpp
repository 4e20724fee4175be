/*
 * Seeds replay files: whole ones, one with a flipped last byte, one cut short, and bare
 * signatures.
 */
#include "fixtures/replay_bytes.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

using fixtures::Bytes;
using fixtures::ByteWriter;

const SeedRegistration seeds("fuzz_replay_frames", [] {
    // The 7 is the length of the text after it, so change both together.
    const Bytes header = ByteWriter().u32(1).u32(0).u32(0).u32(1).u32(0).u32(7).text("L111LEV").u32(0x12345678).u32(9).take();
    // Each step is 80 bytes: 72 zeros and two 32-bit words.
    const Bytes step = ByteWriter().zeros(72).u32(0).u32(0xFFFFFFFF).take();
    Bytes damaged = fixtures::replayFileBytes({header, step, step});
    damaged.back() ^= 1;
    Bytes cut = fixtures::replayFileBytes({header, step});
    // Losing 5 bytes ends the file partway through its last frame.
    cut.resize(cut.size() - 5);
    return std::vector<Bytes>{
        fixtures::replayFileBytes({header, step, step}),
        fixtures::replayFileBytes({header}),
        damaged,
        cut,
        ByteWriter().text("QXRPLAY1").u32(0).u32(0).u32(0).take(),
        ByteWriter().text("QXRPLAY2").take(),
    };
});

}  // namespace
}  // namespace morvath::fuzz
