#include "fixtures/texture_bundle_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
// Small pages are rejected by extent, so the seeds carry real 4- and 8-bit pages.
const SeedRegistration seeds("fuzz_texture_bundle", [] {
    using fixtures::TextureBundleBuilder;
    // The XOR gives varied indices over the page: x 5 and y 3 give 6.
    const auto gradient = fixtures::pageIndices([](int x, int y) { return static_cast<std::uint8_t>(x ^ y); });
    // The palettes match the depths, 16 colours for 4-bit and 256 for 8-bit. One rectangle has a
    // fourth number, 7, below its second, 16, and the last one has all four equal.
    return std::vector<fixtures::Bytes>{
        TextureBundleBuilder()
            .page4("00", gradient)
            .palettes("00", {std::vector<std::uint16_t>(16, 0x7C1F), std::vector<std::uint16_t>(16, 0x8000)})
            .rectangles("00", {{0, 0, 15, 15, 1}, {16, 16, 31, 7, 0}})
            .build(),
        TextureBundleBuilder()
            .page8("01", gradient)
            .palettes("01", {std::vector<std::uint16_t>(256, 0x03E0)})
            .rectangles("01", {{4, 4, 4, 4, 0}})
            .build(),
    };
});
}  // namespace
}  // namespace morvath::fuzz
