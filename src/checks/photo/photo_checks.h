#pragma once
// The photo checks: photo mode's colour filters, photo mode itself, its depth of field, and the
// co-op teammate marker. A command runs its facts in order and throws std::runtime_error with the
// sentence of the first that fails. The facts on pixels take the operation they prove as an
// argument, so that a test (or a damage row's planted fault) can hand them a broken one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "checks/harness/check_run.h"
#include "checks/harness/check_window.h"
#include "render/partner_marker.h"

namespace morvath::checks {

using PhotoFilterOperation = std::uint32_t (*)(std::uint32_t pixel, std::uint32_t filter);
using DepthOfFieldOperation = void (*)(std::span<std::uint32_t> pixels, int width, int height,
                                       std::span<const float> depth, int depthWidth, int depthHeight, double strength);
using MarkerProjection = PartnerMarker (*)(double right, double up, double forward, double focalLength,
                                           std::int32_t width, std::int32_t height);
using MarkerDrawing = std::size_t (*)(std::span<std::uint32_t> pixels, std::int32_t width, std::int32_t height,
                                      const PartnerMarker& marker);

// The game's operations the photo checks prove.
struct PhotoOperations {
    PhotoFilterOperation filter;
    DepthOfFieldOperation depthOfField;
    MarkerProjection projectMarker;
    MarkerDrawing drawMarker;
};

// The game's own operations (an empty name), or with one fault planted in one of them:
//   "filter-green-into-blue"  every colour filter writes its green into blue and its blue into green
//   "filter-clears-alpha"     every colour filter returns alpha 0
//   "dof-blurs-focus"         the depth of field blurs every pixel, the focal plane too
//   "marker-behind-scenery"   the marker is drawn behind the picture: only where nothing opaque is
// Throws std::invalid_argument for any other name.
PhotoOperations photoOperations(std::string_view fault);
// The operations of this run: with the one of those faults that the run plants
// (harness/planted_faults.h), if any.
PhotoOperations plantedPhotoOperations();

// The game's window procedure over `window` and `displays`, as a check sends it messages. Throws
// std::runtime_error "This build has no window procedure" when the program gave the checks none.
std::unique_ptr<CheckWindowProcedure> photoWindowProcedure(const CheckRun& run, plat::Window& window,
                                                           plat::Displays& displays);

// --- photo filters ---
// Alpha kept on the grey ramp with alpha 127, Noir grey, Normal unchanged; Phosphor lifts dark
// grey into strong green; the thermal palette's black and white ends.
void checkPhotoFilterPixels(PhotoFilterOperation filter);
// On one opaque colour: no filter clears alpha, Noir is grey.
void checkPhotoModeFilters(PhotoFilterOperation filter);

// --- depth of field ---
// The 256 x 128 test picture: 2 x 2 cells of opaque black and white, depth 4000 with a subject at
// depth 1000 in rows 40..87, columns 100..155.
struct DepthTestPicture {
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;
    std::vector<std::uint32_t> pixels;
    std::vector<float> depth;
};
DepthTestPicture depthTestPicture();
// Strength 0 changes nothing; at full strength the subject five pixels inside its edge stays exact
// and more than 10,000 pixels around it turn grey.
void checkSoftwareDepthOfField(DepthOfFieldOperation depthOfField);

// Where the photo-mode depth-of-field slider lies in a client area of width x height, as the
// check clicks and drags it.
struct DofSliderGeometry {
    double scale = 1.0;
    std::int32_t track = 0;   // R: the track's length from x = 14
    std::int32_t clickX = 0;  // the middle of the track
    std::int32_t clickY = 0;  // the slider's row
    std::int32_t endX = 0;    // the end of the track: 14 + R
};
DofSliderGeometry dofSliderGeometry(std::int32_t clientWidth, std::int32_t clientHeight);

// --- the teammate marker ---
// Four frame sizes, seven teammate positions: centred when straight ahead, on the frame always,
// drawn over an opaque background with a white centre. Returns the number of facts that held (60).
std::uint32_t checkTeammateMarkers(MarkerProjection project, MarkerDrawing draw);

// --- the commands ---
int photoFilterSelfTest(CheckRun& run);
int photoModeSelfTest(CheckRun& run);
int photoDofSelfTest(CheckRun& run);
int coopMarkerSelfTest(CheckRun& run);

}  // namespace morvath::checks
