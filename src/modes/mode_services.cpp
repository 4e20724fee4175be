#include "modes/mode_services.h"

#include "modes/level_password.h"

namespace morvath {

std::wstring SceneModeServices::encodePassword(const ProgressSnapshot& snapshot) {
    return morvath::encodePassword(snapshot);
}

}  // namespace morvath
