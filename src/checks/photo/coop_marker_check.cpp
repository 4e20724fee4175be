// The co-op teammate marker check: at four frame sizes, a teammate straight ahead is marked at the
// centre; one far to a side, above, below, behind or at the camera is marked on the frame; and the
// marker is drawn over whatever lies behind it.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "checks/harness/report_files.h"
#include "checks/photo/photo_checks.h"

namespace morvath::checks {
namespace {

struct FrameSize {
    std::int32_t width, height;
};
constexpr std::array<FrameSize, 4> kFrameSizes = {{{320, 240}, {1280, 720}, {3840, 2160}, {3440, 1440}}};

struct Teammate {
    double right, up, forward;  // relative to the camera
};
constexpr std::array<Teammate, 7> kTeammates = {{
    {0, 0, 32000},       // far straight ahead
    {-32000, 0, 100},    // far to the left
    {32000, 0, 100},     // far to the right
    {0, 10000, 100},     // high above
    {0, -10000, 100},    // far below
    {0, 0, -4096},       // behind
    {0, 0, 0},           // at the camera
}};

constexpr double kFocalPerWidth = 0.72;
constexpr double kAheadForCentre = 4096.0;
constexpr std::uint32_t kOpaqueBackground = 0xFF111111u;
constexpr std::uint32_t kMarkerCentre = 0xFFFFFFFFu;

void fail(const char* sentence) { throw std::runtime_error(sentence); }

}  // namespace

std::uint32_t checkTeammateMarkers(MarkerProjection project, MarkerDrawing draw) {
    std::vector<std::uint32_t> frame;
    std::uint32_t facts = 0;
    for (const FrameSize& size : kFrameSizes) {
        const double focal = kFocalPerWidth * size.width;
        const PartnerMarker centre = project(0.0, 0.0, kAheadForCentre, focal, size.width, size.height);
        if (centre.x != size.width / 2 || centre.y != size.height / 2 || centre.clamped) {
            fail("Teammate marker projection failed");
        }
        ++facts;
        for (const Teammate& mate : kTeammates) {
            const PartnerMarker marker = project(mate.right, mate.up, mate.forward, focal, size.width, size.height);
            if (marker.x <= 0 || marker.x >= size.width || marker.y <= 0 || marker.y >= size.height) {
                fail("Teammate edge marker left screen");
            }
            ++facts;
            frame.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                         kOpaqueBackground);
            const std::size_t drawn = draw(frame, size.width, size.height, marker);
            const std::uint32_t atMarker = frame[static_cast<std::size_t>(marker.y) * size.width + marker.x];
            if (drawn == 0 || atMarker != kMarkerCentre) fail("Teammate marker hidden by opaque background");
            ++facts;
        }
    }
    return facts;
}

int coopMarkerSelfTest(CheckRun& run) {
    const PhotoOperations operations = plantedPhotoOperations();
    const std::uint32_t facts = checkTeammateMarkers(operations.projectMarker, operations.drawMarker);
    writeReport(run.reports() / "coop_marker_checks.json",
                R"({"status":"passed","checks":)" + std::to_string(facts) + R"(,"depth_independent":true})");
    return 0;
}

}  // namespace morvath::checks
