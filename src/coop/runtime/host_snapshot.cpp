// The host snapshot: what the host sends the guest every 1/15 s and the guest applies. Until its
// codec exists the host sends none and a guest takes any it is sent without applying it, so a
// session runs its lobby, its hello and the host's own steps.
#include "coop/runtime/kelvarin_coop_runtime.h"

namespace morvath::coop {

void KelvarinCoopRuntime::sendSnapshot() {}

void KelvarinCoopRuntime::applyHostSnapshot(std::span<const std::uint8_t>) {}

}  // namespace morvath::coop
