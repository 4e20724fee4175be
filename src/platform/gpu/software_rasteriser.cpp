/*
 * Recognises Mesa's CPU drivers by their renderer string and reads the environment switch that
 * permits them; neither function keeps state.
 */
#include "platform/gpu/software_rasteriser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace morvath::gpu {

bool namesSoftwareRasteriser(std::string_view rendererName) {
    std::string lower(rendererName);
    // std::tolower is undefined for negative char values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string_view name : {"llvmpipe", "softpipe", "swrast"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}

bool softwareGlAllowed() {
    const char* value = std::getenv(kAllowSoftwareGlVariable);
    // Null is tested first, and only the exact text "1" counts, not "true".
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace morvath::gpu
