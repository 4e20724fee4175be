// Arbitrary bytes as an enemy bundle: two header bytes choose where a frame starts in each section
// and how many pixels it has, the rest is the bundle. Every section of a bundle that reads is
// decoded as a run-length frame from there.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "enemies/nme_bundle.h"
#include "enemies/rle_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    try {
        const morvath::NmeBundle bundle = morvath::parseNmeBundle({data + 2, size - 2});
        if (bundle.palette && bundle.palette->size() != morvath::kNmePaletteEntries) __builtin_trap();
        for (const auto& section : bundle.sections) {
            const std::uint32_t start = data[0] % (section.size() + 2);
            const std::uint32_t pixels = data[1] * 7u;
            try {
                if (morvath::decodeRleFrame(section, start, pixels).size() != pixels) __builtin_trap();
            } catch (const std::runtime_error&) {
            }
        }
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {  // a section identifier without digits
    }
    return 0;
}
