#include "../replay_yard_recording.h"
#include "fixtures/replay_yard.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// Step frames of the yard as its recorder writes them, and a few broken ones.
const SeedRegistration seeds("fuzz_replay_playback", [] {
    fixtures::TempRoot root;
    fixtures::writeReplayYard(root);
    const std::vector<fixtures::Bytes> frames = recordYard(root, 4);
    fixtures::Bytes cut = frames[2];
    cut.resize(cut.size() / 2);
    fixtures::Bytes flipped = frames[2];
    flipped[133] ^= 0x10;  // the yaw past 4095
    return std::vector<fixtures::Bytes>{frames[2], frames[3], frames[4], cut, flipped};
});

}  // namespace
}  // namespace morvath::fuzz
