/*
 * Builds the recorder and the player on one Scene; finishing ignores its argument and asks the
 * recorder.
 */
#include "app/replays/program_replays.h"

namespace morvath::app {

ProgramReplays::ProgramReplays(Scene& scene, const coop::ReplayServices& services)
    : recorder_(scene, services), player_(scene, services) {}

void ProgramReplays::finishRecording(Scene&) { recorder_.finishRecording(); }

}  // namespace morvath::app
