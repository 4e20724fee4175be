/*
 * Binds the default host to the modes gameModeCommands() returns, kept by reference.
 */
#include "checks/harness/check_menu_host.h"

#include "modes/game_mode_commands.h"

namespace morvath::checks {

CheckMenuHost::CheckMenuHost() : modes_(gameModeCommands()) {}

}  // namespace morvath::checks
