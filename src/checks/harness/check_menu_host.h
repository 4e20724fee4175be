#pragma once
// The menu commands as a check carries them out: no window, the game's own modes (or a stand-in
// a check plants a fault with), and the errors the program would log kept for the check to read,
// since a check runs before any session log exists.

#include <string>
#include <string_view>
#include <vector>

#include "frontend/commands/menu_command_host.h"

namespace morvath::checks {

class CheckMenuHost final : public MenuCommandHost {
public:
    CheckMenuHost();
    explicit CheckMenuHost(MenuCommandModes& modes) : modes_(modes) {}

    MenuCommandWindow* window() override { return nullptr; }
    MenuCommandModes& gameModes() override { return modes_; }
    void logSessionError(std::string_view text) override { errors.emplace_back(text); }

    std::vector<std::string> errors;

private:
    MenuCommandModes& modes_;
};

}  // namespace morvath::checks
