// Arbitrary bytes as an enemy bundle and a frame group: two selector bytes choose where a frame
// starts in each section and how many pixels it has; 24 bytes are the group's two frame records;
// the rest is the bundle. Every section of a bundle that reads is decoded as a run-length frame
// from there, and the group is matched against the bundle's sections and both frames decoded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "enemies/kelvarin_enemies.h"
#include "enemies/sprites/nme_bundle.h"
#include "enemies/sprites/rle_frame.h"

namespace {

constexpr std::size_t kSelectorBytes = 2;
constexpr std::size_t kRecordBytes = 24;
constexpr std::uint32_t kGroup = 0x200000;

morvath::KelvarinEnemies& component() {
    static morvath::original::MappedGameData image;
    static morvath::KelvarinEnemies enemies(image.view(), "/nonexistent");
    return enemies;
}

void matchGroup(const std::uint8_t* records, morvath::NmeBundle bundle) {
    morvath::KelvarinEnemies& enemies = component();
    enemies.image.writeBytes(kGroup, {records, kRecordBytes});
    enemies.spriteCache.clear();
    enemies.groupSections.clear();
    enemies.rawGroups.clear();
    enemies.decodedSpriteFrames = 0;
    enemies.bundlePalettes.erase("GUARD");
    if (bundle.palette) enemies.bundlePalettes["GUARD"] = *bundle.palette;
    enemies.bundleSections["GUARD"] = std::move(bundle.sections);
    for (const std::uint32_t frame : {kGroup, kGroup + 12}) {
        try {
            const morvath::SpriteImage& s = enemies.matchSpriteFrame(11, kGroup, kGroup + kRecordBytes, frame);
            if (s.pixels.size() != std::size_t{s.width} * s.height) __builtin_trap();
        } catch (const std::runtime_error&) {
        } catch (const std::out_of_range&) {  // a bundle without palette
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSelectorBytes + kRecordBytes) return 0;
    const std::uint8_t* records = data + kSelectorBytes;
    const std::uint8_t* file = records + kRecordBytes;
    try {
        morvath::NmeBundle bundle = morvath::parseNmeBundle({file, size - kSelectorBytes - kRecordBytes});
        if (bundle.palette && bundle.palette->size() != morvath::kNmePaletteEntries) __builtin_trap();
        for (const auto& section : bundle.sections) {
            const std::uint32_t start = data[0] % (section.size() + 2);
            const std::uint32_t pixels = data[1] * 7u;
            try {
                if (morvath::decodeRleFrame(section, start, pixels).size() != pixels) __builtin_trap();
            } catch (const std::runtime_error&) {
            }
        }
        matchGroup(records, std::move(bundle));
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {  // a section identifier without digits
    }
    return 0;
}
