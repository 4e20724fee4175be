#pragma once
// The checks' preview picture: one 1100 x 700 software frame of the Scene with the frame-rate box,
// as a 32-bit top-down BMP of 3,080,054 bytes (the frame library's capturePreview).

#include <filesystem>

#include "checks/harness/check_run.h"

namespace morvath::checks {

// Throws "Cannot capture preview" when the build has no frame composer, and "Cannot write
// <path>" when the file cannot be written.
void capturePreview(const CheckRun& run, const std::filesystem::path& path);

}  // namespace morvath::checks
