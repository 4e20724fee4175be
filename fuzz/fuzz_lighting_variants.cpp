// Two MAP0 chunks (split_input.h): the base level's, and one variant's that stands for L114;
// L113 is the base itself and L115 the variant again. Banks per face, or a lighting error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "split_input.h"
#include "world/lighting/lighting_variants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [base, variant] = morvath::fuzz::splitInput(data, size);
    try {
        morvath::LightingVariants variants;
        variants.loadFromMaps(base, {base, variant, variant});
        for (int t = 0; t < 200; ++t) {
            (void)variants.tick();
            (void)variants.faceColour(t - 3, t % 7);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
