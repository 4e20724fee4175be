// Arbitrary bytes as an inventory model bundle: the models or one of the parser's errors. Every
// parsed model is drawn small, at an angle taken from the input, over a one-rectangle texture set.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "render/inventory_models.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        morvath::InventoryModels models;
        morvath::InventoryModels::parseBundle(morvath::parseFormChunks({data, size}, "fuzz"), models.pickupModels);
        models.pickupTextures.rectangles = {{0, 0, 0, 16, 16}, {1, 200, 250, 56, 6}};
        models.pickupTextures.images[0] = std::vector<std::uint32_t>(morvath::TextureSet::kPixels, 0xFF808080u);
        const double angle = size > 0 ? data[size - 1] / 16.0 : 0.0;
        morvath::Canvas canvas(24, 20);
        for (const auto& [id, model] : models.pickupModels) {
            models.draw(canvas, id, false, -3, 2, 24, 17, angle);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
