// Arbitrary bytes as a texture bundle: a texture set or one of the loader's errors.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "world/assets/texture_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        morvath::TextureSet set;
        // The first byte picks the colour key: none, or one of the indices.
        const int colourKey = size > 0 && data[0] < 0x80 ? -1 : (size > 0 ? data[0] & 0x0F : -1);
        set.load(morvath::parseFormChunks({data, size}, "fuzz"), colourKey);
        for (const auto& rect : set.rectangles) (void)set.pixel(rect.key, static_cast<int>(rect.x), static_cast<int>(rect.y));
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {     // a rectangle list of a missing page; page numbers past int
    } catch (const std::invalid_argument&) { // a page identifier without digits
    }
    return 0;
}
