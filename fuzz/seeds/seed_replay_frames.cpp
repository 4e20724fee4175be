#include <string>

#include "scene/content_hash.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

using fixtures::Bytes;
using fixtures::ByteWriter;

ByteWriter& frame(ByteWriter& out, const Bytes& payload) {
    const std::uint64_t hash = contentHash64(payload);
    return out.u32(static_cast<std::uint32_t>(payload.size()))
        .u32(static_cast<std::uint32_t>(hash))
        .u32(static_cast<std::uint32_t>(hash >> 32))
        .bytes(payload);
}

Bytes replay(std::initializer_list<Bytes> payloads) {
    ByteWriter out;
    out.text("QXRPLAY1");
    for (const auto& p : payloads) frame(out, p);
    return out.take();
}

const SeedRegistration seeds("fuzz_replay_frames", [] {
    const Bytes header = ByteWriter().u32(1).u32(0).u32(0).u32(1).u32(0).u32(7).text("L111LEV").u32(0x12345678).u32(9).take();
    const Bytes step = ByteWriter().zeros(72).u32(0).u32(0xFFFFFFFF).take();
    Bytes damaged = replay({header, step, step});
    damaged.back() ^= 1;
    Bytes cut = replay({header, step});
    cut.resize(cut.size() - 5);
    return std::vector<Bytes>{
        replay({header, step, step}),
        replay({header}),
        damaged,
        cut,
        ByteWriter().text("QXRPLAY1").u32(0).u32(0).u32(0).take(),
        ByteWriter().text("QXRPLAY2").take(),
    };
});

}  // namespace
}  // namespace morvath::fuzz
