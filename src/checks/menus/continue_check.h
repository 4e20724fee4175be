#pragma once
// --continue-self-test: the main menu's Continue entry on a private profile with real progress
// slots. A new player is offered no Continue; Continue takes the valid slot written last,
// skipping slots that are truncated, corrupt or name a mission that is not installed, loads it
// with the ordinary slot-load command and restores mission, equipment, brief and the locked
// difficulty; a running campaign keeps Continue as its resume entry; a slot corrupted after the
// menu was built is refused when chosen; equal file times go to the lowest slot. Writes
// "continue-menu-preview.bmp" and "continue_checks.json" under the reports; throws the first
// failed fact's sentence.
//
// The profile is "continue_test_" + the process id below the reports. It is emptied when the
// command starts: its first fact needs an empty profile, and a process of an earlier run (the
// same id comes round again, in a container on every run) may have left slots there.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "checks/harness/check_run.h"

namespace morvath::checks {

inline constexpr const char* kContinueProfilePrefix = "continue_test_";

int continueSelfTest(CheckRun& run);

// The report: one line of 201 bytes, no line end.
std::string continueChecksReport();

// Writes `text` as it is (no line end added) to "slot<number>.sav" in `saves`, replacing the file.
// Throws "Cannot write <path>" when it cannot.
void writeFixtureSaveSlot(const std::filesystem::path& saves, std::uint32_t number, std::string_view text);

}  // namespace morvath::checks
