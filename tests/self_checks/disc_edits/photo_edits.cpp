// Disc edits for the photo checks.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "disc_edit.h"
#include "render/canvas.h"
#include "render/photo/photo_file.h"

namespace morvath::self_checks {
namespace {

// A photo of the player's own in the installation's screenshots folder, which no check may touch:
// a 2 x 2 picture named as the game names a photo taken on 1 January 2026 at noon.
void playerPhoto(const std::filesystem::path& root, std::span<const std::string> arguments) {
    if (!arguments.empty()) throw std::invalid_argument("no arguments");
    const std::filesystem::path folder = root / "screenshots";
    std::filesystem::create_directories(folder);
    const std::vector<std::uint32_t> pixels = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    writePhotoFile(folder / "Morvath_Photo_20260101_120000.bmp", ImageView::of(pixels, 2, 2));
}
const DiscEditRegistration kPlayerPhoto{{"player-photo", "", playerPhoto}};

}  // namespace
}  // namespace morvath::self_checks
