#pragma once
// --spatial-audio-self-test, which the program's entry runs itself: the spatial audio check (its
// result is the report's count of signal checks), the mixer check on the diagnostic sound (slot
// 13), the ambient mixer check, then the headphone setting saved by one menu and read back by a
// fresh one in the private user folder "spatial_settings_fixture" under the reports folder.
// Writes "spatial_audio_checks.json" there and gives exit code 0; throws the first failed
// fact's sentence.

#include <cstdint>
#include <string>

#include "checks/harness/check_run.h"

namespace morvath::checks {

int spatialAudioCommand(CheckRun& run);

// The report: one line, no line end.
std::string spatialAudioReport(std::uint32_t signalChecks);

}  // namespace morvath::checks
