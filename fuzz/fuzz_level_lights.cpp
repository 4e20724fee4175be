// Two MAP0 chunks (split_input.h: the target level's, then the lighting source's): the lights
// matched to the target's faces, animated and queried, or one of the lighting errors.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "split_input.h"
#include "world/lighting/level_lights.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [target, source] = morvath::fuzz::splitInput(data, size);
    try {
        morvath::LevelLights lights;
        lights.loadFromMaps(target, source);
        if (lights.faceLights.size() != lights.totalFaces) __builtin_trap();
        for (std::uint32_t step = 0; step < 4; ++step) {
            lights.tick(step * 0x01010101u);
            lights.stepState(static_cast<std::uint8_t>(step * 70), step);
        }
        for (std::uint32_t face = 0; face < lights.faceLights.size() && face < 64; ++face) {
            (void)lights.vertexColour(face, face);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
