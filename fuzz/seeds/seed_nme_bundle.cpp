#include "fixtures/nme_bundle_writer.h"
#include "original/image/player_control_memory.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
// Two selector bytes (frame start, pixel count / 7), then the bundle.
fixtures::Bytes withSelector(std::uint8_t start, std::uint8_t pixelsBy7, const fixtures::Bytes& bundle) {
    fixtures::Bytes seed{start, pixelsBy7};
    seed.insert(seed.end(), bundle.begin(), bundle.end());
    return seed;
}

const SeedRegistration seeds("fuzz_nme_bundle", [] {
    using fixtures::NmeBundleWriter;
    original::MappedGameData image;  // the sections' frame records need somewhere to go
    std::vector<fixtures::SpriteFramePixels> frames(3);
    frames[0].width = 7;
    frames[1].width = 5;
    frames[1].height = 3;
    frames[2].indices = {9};
    const auto raw = fixtures::rawSpriteSection(image.view(), 0x200000, frames);
    const auto rle = fixtures::rleSpriteSection(image.view(), 0x201000, frames);
    return std::vector<fixtures::Bytes>{
        withSelector(0, 1, NmeBundleWriter().palette(fixtures::testPalette()).section(0, raw.section).build()),
        withSelector(0, 1, NmeBundleWriter().palette(fixtures::testPalette()).section(1, rle.section).build()),
        withSelector(3, 2, NmeBundleWriter().section(0, {5, 0, 0}).section(2, {4, 3, 0, 0, 1}).chunk("XYZW", {1}).build()),
    };
});
}  // namespace
}  // namespace morvath::fuzz
