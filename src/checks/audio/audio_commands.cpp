// The audio checks' rows of the command table.

#include "checks/audio/spatial_audio_command.h"
#include "checks/harness/command_table.h"

namespace morvath::checks {

std::vector<CheckCommand> audioCommands() {
    return {
        // One row per command, sorted by option: {"--option", entry},
        {"--spatial-audio-self-test", spatialAudioCommand},
    };
}

}  // namespace morvath::checks
