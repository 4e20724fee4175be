/*
 * Turns a missing composer into an error, then passes Scene and composer to the frame library.
 */
#include "checks/harness/preview.h"

#include <stdexcept>

#include "frame/frame_preview.h"

namespace morvath::checks {

void capturePreview(const CheckRun& run, const std::filesystem::path& path) {
    if (!run.services.composer) throw std::runtime_error("Cannot capture preview");
    morvath::capturePreview(run.scene, *run.services.composer, path);
}

}  // namespace morvath::checks
