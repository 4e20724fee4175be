/*
 * Seeds the bundle fuzzer with sprite sections in raw and run-length form. Each section is built
 * against a mapped game image, the group's frame records are then read back from that image, and
 * both are joined behind two selector bytes.
 */
#include "fixtures/nme_bundle_writer.h"
#include "original/image/player_control_memory.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// The section builders and groupRecords must use the same address, or the records won't describe
// the section they are paired with.
constexpr std::uint32_t kGroup = 0x200000;

// The two 12-byte frame records of the group as the image holds them.
fixtures::Bytes groupRecords(original::PlayerControlMemory mem) {
    // The size of this buffer sets how much is read: two records of 12 bytes, one for each entry
    // in frames.
    fixtures::Bytes records(24);
    mem.readBytes(kGroup, records);
    return records;
}

// Two selector bytes (frame start, pixel count / 7), the group's frame records, then the bundle.
fixtures::Bytes seed(std::uint8_t start, std::uint8_t pixelsBy7, const fixtures::Bytes& records,
                     const fixtures::Bytes& bundle) {
    fixtures::Bytes out{start, pixelsBy7};
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), bundle.begin(), bundle.end());
    return out;
}

const SeedRegistration seeds("fuzz_nme_bundle", [] {
    using fixtures::NmeBundleWriter;
    original::MappedGameData image;
    std::vector<fixtures::SpriteFramePixels> frames(2);
    frames[0].width = 7;
    frames[1].width = 5;
    frames[1].height = 3;
    const auto raw = fixtures::rawSpriteSection(image.view(), kGroup, frames);
    // Read the raw records before the next section is built: both builds work on the same group of
    // one image, so each seed needs the records as its own build left them.
    const fixtures::Bytes rawRecords = groupRecords(image.view());
    const auto rle = fixtures::rleSpriteSection(image.view(), kGroup, frames);
    const fixtures::Bytes rleRecords = groupRecords(image.view());
    // The second seed moves the real section to index 1 behind a two-byte one. The third pairs
    // good records with tiny sections, no palette and an extra chunk; its selectors mean start 3
    // and 2 * 7 = 14 pixels.
    return std::vector<fixtures::Bytes>{
        seed(0, 1, rawRecords, NmeBundleWriter().palette(fixtures::testPalette()).section(0, raw.section).build()),
        seed(0, 1, rleRecords,
             NmeBundleWriter().palette(fixtures::testPalette()).section(0, {9, 9}).section(1, rle.section).build()),
        seed(3, 2, rawRecords, NmeBundleWriter().section(0, {5, 0, 0}).section(2, {4, 3, 0, 0, 1}).chunk("XYZW", {1}).build()),
    };
});

}  // namespace
}  // namespace morvath::fuzz
