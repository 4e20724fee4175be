#include "../host_snapshot_rig.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// Later snapshots of the rig's host, each a delta from what its guest took first: play, a fresh
// message and sounds for the guest, the results, the lobby.
const SeedRegistration seeds("fuzz_host_snapshot", [] {
    HostSnapshotRig rig;
    std::vector<fixtures::Bytes> out;
    out.push_back(rig.snapshot());
    rig.play(20);
    out.push_back(rig.snapshot());
    rig.hostScene.banner = {90, L"Respawned beside teammate"};
    rig.host.queueEvent(41, false, 100, -200);
    rig.host.queueEvent(11, true, 0, 0);
    rig.play(40);
    out.push_back(rig.snapshot());
    rig.host.state = coop::kCoopStateResults;
    rig.hostScene.menu.screen = "results";
    out.push_back(rig.snapshot());
    rig.host.runActive = false;
    rig.host.state = coop::kCoopStateLobby;
    out.push_back(rig.snapshot());
    return out;
});

}  // namespace
}  // namespace morvath::fuzz
