#include "fixtures/font_bundles.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {
// A selector byte (bit 0: panel font; the rest: the scale), then the bundle.
fixtures::Bytes withSelector(std::uint8_t selector, const fixtures::Bytes& bundle) {
    fixtures::Bytes seed{selector};
    seed.insert(seed.end(), bundle.begin(), bundle.end());
    return seed;
}

const SeedRegistration seeds("fuzz_font_bundle", [] {
    using fixtures::FontBundleBuilder;
    return std::vector<fixtures::Bytes>{
        withSelector(0x20, FontBundleBuilder::large().build()),
        withSelector(0x45, FontBundleBuilder::panel().allGlyphs({5, 11}).build()),
        withSelector(0x21, FontBundleBuilder::panel().paletteCount(3).build()),
    };
});
}  // namespace
}  // namespace morvath::fuzz
