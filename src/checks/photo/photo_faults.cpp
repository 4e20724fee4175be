// The faults the photo checks' damage rows plant: each is a slip the code they prove could make,
// which the check must catch with its own sentence; and the window procedure they send messages to.

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "checks/harness/planted_faults.h"
#include "checks/photo/photo_checks.h"
#include "render/photo/depth_of_field.h"
#include "render/photo/photo_filter.h"
#include "render/photo/photo_mode_state.h"

namespace morvath::checks {
namespace {

bool colourFilter(std::uint32_t filter) { return filter >= 1 && filter < kPhotoFilterCount; }

// Alpha and red stay where they are: a result of 0xFF102030 becomes 0xFF103020. Greys look the
// same after the swap, so only a tinted result gives it away.
std::uint32_t filterGreenIntoBlue(std::uint32_t pixel, std::uint32_t filter) {
    const std::uint32_t out = applyPhotoFilter(pixel, filter);
    if (!colourFilter(filter)) return out;
    return (out & 0xFFFF0000u) | (out & 0xFFu) << 8 | (out >> 8 & 0xFFu);
}

// The grey ramp shows this at filter 1, where its alpha of 127 comes back as 0.
std::uint32_t filterClearsAlpha(std::uint32_t pixel, std::uint32_t filter) {
    const std::uint32_t out = applyPhotoFilter(pixel, filter);
    return colourFilter(filter) ? out & 0x00FFFFFFu : out;
}

// A 3 x 3 mean over every pixel, whatever its depth.
void depthOfFieldBlursFocus(std::span<std::uint32_t> pixels, int width, int height, std::span<const float>, int, int,
                            double strength) {
    // Strength 0 must leave the picture alone, or the check would stop at its "Disabled DOF" fact
    // before it reached the focus subject. Written as a negation, the test turns NaN away too.
    if (!(strength > 0.0) || width <= 0 || height <= 0) return;
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    // The means are taken from a copy, since pixels already overwritten would otherwise leak into
    // their neighbours' sums.
    const std::vector<std::uint32_t> source(pixels.begin(), pixels.end());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t sum[3] = {0, 0, 0};
            std::uint32_t count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // Beyond the border the nearest edge pixel is repeated, so count is 9
                    // everywhere; the corner pixel enters its own mean four times.
                    const int sx = std::clamp(x + dx, 0, width - 1);
                    const int sy = std::clamp(y + dy, 0, height - 1);
                    const std::uint32_t p = source[static_cast<std::size_t>(sy) * width + sx];
                    sum[0] += p >> 16 & 0xFF, sum[1] += p >> 8 & 0xFF, sum[2] += p & 0xFF;
                    ++count;
                }
            }
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            // Alpha comes from the source. On the test picture's 2 x 2 cells a white pixel inside
            // the picture has 5 white samples of 9 and becomes 1275 / 9 = 141, which breaks the
            // exact match asked of the subject.
            pixels[at] = (source[at] & 0xFF000000u) | (sum[0] / count) << 16 | (sum[1] / count) << 8 | sum[2] / count;
        }
    }
}

// The marker drawn first into a clear square of its own, then laid behind the picture: it shows
// only where the picture has no opaque pixel.
std::size_t markerBehindScenery(std::span<std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                                const PartnerMarker& marker) {
    // A marker of size 6 gives a reach of 8 and a square of 17 x 17 with its centre at (8, 8).
    const std::int32_t reach = marker.size + 2;
    const std::int32_t side = 2 * reach + 1;
    std::vector<std::uint32_t> square(static_cast<std::size_t>(side) * side, 0);
    PartnerMarker local = marker;
    local.x = reach;
    local.y = reach;
    drawPartnerMarker(square, side, side, local);
    std::size_t written = 0;
    for (std::int32_t i = 0; i < side; ++i) {
        for (std::int32_t j = 0; j < side; ++j) {
            const std::int32_t x = marker.x - reach + j;
            const std::int32_t y = marker.y - reach + i;
            const std::uint32_t colour = square[static_cast<std::size_t>(i) * side + j];
            // The square started as all zeros, so 0 means the marker drew nothing there. Positions
            // outside the frame are dropped before the index is formed.
            if (colour == 0 || x < 0 || y < 0 || x >= width || y >= height) continue;
            std::uint32_t& target = pixels[static_cast<std::size_t>(y) * width + x];
            // Any alpha above 0 hides the marker. On the check's opaque background nothing is
            // written, and the returned 0 fails it.
            if ((target >> 24) != 0) continue;
            target = colour;
            ++written;
        }
    }
    return written;
}

}  // namespace

PhotoOperations photoOperations(std::string_view fault) {
    PhotoOperations operations{applyPhotoFilter, applySoftwareDepthOfField, projectPartnerMarker, drawPartnerMarker};
    if (fault.empty()) return operations;
    if (fault == "filter-green-into-blue") {
        operations.filter = filterGreenIntoBlue;
    } else if (fault == "filter-clears-alpha") {
        operations.filter = filterClearsAlpha;
    } else if (fault == "dof-blurs-focus") {
        operations.depthOfField = depthOfFieldBlursFocus;
    } else if (fault == "marker-behind-scenery") {
        operations.drawMarker = markerBehindScenery;
    } else {
        // A misspelt name must not fall back to the real operations, because the damage row would
        // then run without its damage.
        throw std::invalid_argument("No photo fault " + std::string(fault));
    }
    return operations;
}

PhotoOperations plantedPhotoOperations() {
    // The first planted name wins, so two faults never mix. A new fault needs its name here as
    // well as in photoOperations, or a run could not plant it.
    for (const std::string_view fault :
         {"filter-green-into-blue", "filter-clears-alpha", "dof-blurs-focus", "marker-behind-scenery"}) {
        if (faultPlanted(fault)) return photoOperations(fault);
    }
    return photoOperations({});
}

// A missing factory and a factory that returns null end in the same exception, so callers can use
// the result without testing it.
std::unique_ptr<CheckWindowProcedure> photoWindowProcedure(const CheckRun& run, plat::Window& window,
                                                           plat::Displays& displays) {
    std::unique_ptr<CheckWindowProcedure> procedure;
    if (run.services.windowProcedure) procedure = run.services.windowProcedure(run.scene, window, displays);
    if (!procedure) throw std::runtime_error("This build has no window procedure");
    return procedure;
}

}  // namespace morvath::checks
