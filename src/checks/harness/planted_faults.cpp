/*
 * Reads the variable afresh on each call; unset, it plants no fault.
 */
#include "checks/harness/planted_faults.h"

#include <cstdlib>

namespace morvath::checks {

bool faultPlanted(std::string_view name) {
    const char* planted = std::getenv(kPlantedFaultVariable);
    return planted != nullptr && name == planted;
}

}  // namespace morvath::checks
