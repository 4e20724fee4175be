/*
 * Seeds the LZ frame decoder with a compressed 32 by 24 frame and small hand-written streams, each
 * behind a frame size and a start offset.
 */
#include "fixtures/lz_frame_writer.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
fixtures::Bytes withHeader(std::uint32_t frameSize, std::uint16_t start, const fixtures::Bytes& chunk) {
    fixtures::ByteWriter w;
    w.u32(frameSize).u16(start).bytes(chunk);
    return w.take();
}

const SeedRegistration seeds("fuzz_lz_frame", [] {
    fixtures::Bytes frame(32 * 24);
    // Each value runs for 5 bytes and the pattern repeats every 45, which gives the compressor
    // matches to find.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>((i / 5) % 9);
    const fixtures::Bytes stream = fixtures::lzCompress(frame);
    // In the third seed two literals and a copy of 10 make up the declared 12, and start 2 matches
    // the two raw bytes in front.
    return std::vector<fixtures::Bytes>{
        withHeader(static_cast<std::uint32_t>(frame.size()), 0, stream),
        withHeader(3, 0, fixtures::LzFrameWriter().literal(7).shortCopy(1).end().build()),
        withHeader(12, 2, fixtures::LzFrameWriter().raw(fixtures::Bytes{1, 2}).literal(1).literal(2).longCopy(2, 10).end().build()),
        withHeader(4, 1, fixtures::Bytes{9, 1, 2, 3, 4}),
    };
});
}  // namespace
}  // namespace morvath::fuzz
