// Arbitrary bytes as an "OBJ1" model chunk: a model whose indices all name its vertices, or an error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "world/assets/obj_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto model = morvath::readObjModel({data, size});
        const auto n = static_cast<std::int64_t>(model.vertices.size());
        for (const auto& f : model.faces) {
            if (f.a >= n || f.b >= n || f.c >= n || f.d >= n || f.a < 0 || f.d < -1) __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
