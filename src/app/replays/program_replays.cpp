#include "app/replays/program_replays.h"

#include "frontend/menu_init.h"

namespace morvath::app {

ProgramReplays::ProgramReplays(Scene& scene, const coop::ReplayServices& services)
    : recorder_(scene, services), player_(scene, services) {}

void ProgramReplays::finishRecording(Scene&) { recorder_.finishRecording(); }

ReplayCheck::ReplayCheck(coop::ReplayServices services, SelfCheckPlugin* next)
    : services_(std::move(services)), next_(next) {}

std::optional<int> ReplayCheck::run(Scene& scene, const CommandLine& commandLine) {
    if (commandLine.replayToCheck.empty()) return next_ ? next_->run(scene, commandLine) : std::nullopt;
    initMenu(scene.menu, scene.root, {});
    coop::ReplayPlayer player(scene, services_);
    coop::checkReplay(player, scene, commandLine.replayToCheck);
    return 0;
}

}  // namespace morvath::app
