// Arbitrary bytes as a FORM container: a chunk map or "Missing FORM header"/"Truncated FORM chunk".
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "core/form_chunks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        morvath::parseFormChunks({data, size}, "fuzz");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
