#pragma once
// A devices check as the program runs it: the synthetic installation with the first level loaded,
// the report folder made, and the program's parts the check is given.

#include <filesystem>
#include <memory>
#include <string>

#include "checks/harness/command_table.h"
#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/started_scene.h"
#include "fixtures/temp_root.h"
#include "frontend/settings_file.h"

namespace morvath::checks::testing {

struct DevicesRig {
    DevicesRig() : started((fixtures::writeGameData(root), root)) { std::filesystem::create_directories(reports()); }

    Scene& scene() { return *started.scene; }
    CheckRun run() { return CheckRun{.scene = scene(), .services = services}; }
    std::filesystem::path reports() const { return root.path() / "decompilation" / "reports"; }
    // The sentence the check fails with, "(no error)" when it passes.
    std::string failure(CheckEntry entry) {
        CheckRun r = run();
        return morvath::testing::errorOf([&] { entry(r); });
    }
    // A settings.cfg in the check's folder that the game cannot read, and so never writes over.
    void unreadableSettings(const std::string& fixtureFolder) const {
        const std::filesystem::path path = settingsPath(reports() / fixtureFolder);
        root.writeText(std::filesystem::relative(path, root.path()), std::string(kSettingsFileLimit + 1, '#'));
    }
    bool reported(const std::string& file) const { return std::filesystem::exists(reports() / file); }

    fixtures::TempRoot root;
    fixtures::StartedScene started;
    CheckServices services{.composer = std::make_shared<FrameComposer>()};
};

}  // namespace morvath::checks::testing
