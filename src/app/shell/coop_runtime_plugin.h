#pragma once
// The co-op runtime plugged into the program: the main loop's pump and co-op steps, the menu's
// lobby commands and the host's start key go to the one KelvarinCoopRuntime around the Scene.

#include <functional>
#include <utility>

#include "app/program_plugins.h"
#include "coop/runtime/kelvarin_coop_runtime.h"

namespace morvath::app {

class CoopRuntimePlugin final : public CoopPlugin {
public:
    explicit CoopRuntimePlugin(coop::KelvarinCoopRuntime& runtime) : runtime_(runtime) {}

    void pumpMessages() override { runtime_.pumpMessages(); }
    bool sessionActive() const override { return coop::isCoopSessionActive(*runtime_.session); }
    void frameStep(double dt, bool allowed, double move, double strafe, bool sprint, bool grenade) override {
        runtime_.frameStep(dt, allowed, move, strafe, sprint, grenade);
    }
    void confirmStart() override { runtime_.confirmStart(); }
    bool lobbyAction(std::uint32_t menuCommand) override { return runtime_.lobbyAction(menuCommand); }
    void onEnteredPlay(std::function<void()> handler) override { runtime_.enteredPlay = std::move(handler); }

private:
    coop::KelvarinCoopRuntime& runtime_;
};

}  // namespace morvath::app
