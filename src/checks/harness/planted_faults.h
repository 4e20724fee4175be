#pragma once
// Faults planted on purpose in a run of the program, to show that a self-check catches them (the
// damage rows of the self-check tests): the environment variable MORVATH_PLANTED_FAULT names one.
// A player's run names none, and the game itself never looks.

#include <string_view>

namespace morvath::checks {

inline constexpr const char* kPlantedFaultVariable = "MORVATH_PLANTED_FAULT";

// True when the run plants the fault `name`.
bool faultPlanted(std::string_view name);

}  // namespace morvath::checks
