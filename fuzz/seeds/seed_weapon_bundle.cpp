/*
 * Seeds weapon bundles, each joined behind the frame records that describe it. The writer reports
 * where it put each frame, and those offsets go into the records, so a bundle must be built before
 * its records.
 */
#include "fixtures/weapon_armoury.h"
#include "seed_registry.h"
#include "../split_input.h"

namespace morvath::fuzz {
namespace {

// The frame records of `frames` in one chunk at the offsets the writer reports.
fixtures::Bytes records(const std::vector<fixtures::WeaponFrame>& frames, const std::vector<std::uint32_t>& offsets) {
    fixtures::ByteWriter w;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Each record takes 12 bytes, so three frames give 36. The offsets must hold at least one
        // entry per frame, as the loop is bounded by frames alone.
        w.i16(frames[i].x).i16(frames[i].y).u16(frames[i].width).u16(frames[i].height).u32(offsets[i]);
    }
    return w.take();
}

const SeedRegistration seeds("fuzz_weapon_bundle", [] {
    using fixtures::patternFrame;
    using fixtures::WeaponBundleWriter;
    const std::vector<fixtures::WeaponFrame> frames = {patternFrame(12, 9, 3), patternFrame(14, 10, 40),
                                                       patternFrame(5, 5, 9)};
    std::vector<std::uint32_t> offsets;
    // The offsets are asked for F001 alone; the small frame in F000 has no record in the seed.
    const auto bundle = WeaponBundleWriter()
                            .palette(fixtures::weaponColours())
                            .frames("F000", {patternFrame(2, 2, 1)})
                            .frames("F001", frames, &offsets)
                            .build();
    std::vector<std::uint32_t> single;
    const auto one = WeaponBundleWriter().palette(fixtures::weaponColours()).frames("F000", {frames[0]}, &single).build();
    // This bundle differs from the previous one just by its missing palette and reports no offsets
    // of its own, so its seed borrows those in single.
    const auto noPalette = WeaponBundleWriter().frames("F000", {frames[0]}).build();
    return std::vector<fixtures::Bytes>{
        joinInput(records(frames, offsets), bundle),
        joinInput(records({frames[0]}, single), one),
        joinInput(records({frames[0]}, single), noPalette),
    };
});

}  // namespace
}  // namespace morvath::fuzz
