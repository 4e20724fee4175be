/*
 * Puts the loaded level into its completed state by setting the finished flag and copying each
 * objective's required total into its done counter.
 */
#include "checks/harness/campaign_progress.h"

#include "original/image/image_layout.h"

namespace morvath::checks {

void passMissionWithEveryObjective(Scene& scene) {
    namespace layout = original::layout;
    const original::PlayerControlMemory image = scene.image();
    const original::LevelHeaderView header(image);
    scene.mission.levelFinished = 1;
    for (const std::uint32_t kind : scene.mission.objectiveKinds) {
        // Tallies are 16-bit, so kind 3 sits 6 bytes after kTallies.
        const std::uint32_t done = kind == Mission::kIdTagKind ? layout::kIdTagsRecovered : layout::kTallies + 2 * kind;
        image.write16(done, header.total(kind));
    }
}

}  // namespace morvath::checks
