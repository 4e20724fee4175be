/*
 * Looks up the display texts for filters and grids, clamping the index so that a bad one still
 * reads inside the table.
 */
#include "render/photo/photo_mode_state.h"

#include <algorithm>

namespace morvath {

namespace {

// The order must match the case numbers in applyPhotoFilter. If kPhotoFilterCount grows without a
// new entry here, the code still compiles and the last label is empty.
constexpr std::wstring_view kLongLabels[kPhotoFilterCount] = {
    L"Normal", L"Noir (B&W)", L"Motion Tracker (Phosphor)", L"Surveillance (CCTV)", L"Hive Amber", L"Sepia",
    L"Vantrope Tint"};
constexpr std::wstring_view kShortLabels[kPhotoFilterCount] = {L"Normal", L"Noir", L"Phosphor", L"CCTV",
                                                               L"Hive Amber", L"Sepia", L"Vantrope Tint"};
constexpr std::wstring_view kGridLabels[kPhotoGridCount] = {L"Grid: Off", L"Grid: Rule of Thirds",
                                                            L"Grid: Crosshair & Frame"};
constexpr std::wstring_view kGridNames[kPhotoGridCount] = {L"Off", L"Thirds", L"Crosshair"};

}  // namespace

std::wstring_view photoFilterLongLabel(std::uint32_t filter) {
    // Index 9 is labelled as filter 6, although applyPhotoFilter leaves the pixel unchanged for
    // it.
    return kLongLabels[std::min(filter, kPhotoFilterCount - 1)];
}

std::wstring_view photoFilterShortLabel(std::uint32_t filter) {
    return kShortLabels[std::min(filter, kPhotoFilterCount - 1)];
}

std::wstring_view photoGridLabel(std::uint32_t grid) { return kGridLabels[std::min(grid, kPhotoGridCount - 1)]; }

std::wstring_view photoGridName(std::uint32_t grid) { return kGridNames[std::min(grid, kPhotoGridCount - 1)]; }

}  // namespace morvath
