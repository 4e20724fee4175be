#pragma once
// A Scene on the synthetic installation with its menu, for the menu commands: game modes that
// record what they are asked (and can be told to fail or to act), and a program host with a
// window that records every call.
//
//   CommandRig rig;
//   rig.play("111");                      // a level in progress, the menu closed
//   rig.run(MenuCommandCode::NewCampaign);
//   EXPECT_EQ(rig.host.calls, ...);

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/menu_under_test.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "frontend/commands/menu_commands.h"
#include "frontend/menu_navigation.h"
#include "scene/scene.h"

namespace morvath::testing {

using fixtures::CallLog;

class FakeModes final : public MenuCommandModes {
public:
    void saveOrLoadSlot(Scene& scene, std::uint32_t slot, bool save) override {
        calls.push_back(std::string(save ? "save" : "load") + " slot " + std::to_string(slot));
        if (slotAction) slotAction(scene);
    }
    void startSelectedMode(Scene& scene) override {
        calls.push_back("startSelectedMode");
        if (restartAction) restartAction(scene);
    }
    ProgressSnapshot decodePassword(std::wstring_view text) const override {
        const auto found = passwords.find(std::wstring(text));
        return found == passwords.end() ? ProgressSnapshot{} : found->second;
    }
    // As the modes find it: the first installed level named L<code>LEV.
    std::optional<std::filesystem::path> installedLevelForMission(const Scene& scene,
                                                                  std::string_view code) const override {
        for (const auto& level : scene.installedLevels) {
            if (level.stem() == "L" + std::string(code) + "LEV") return level;
        }
        return std::nullopt;
    }
    void loadSurvivalArena(Scene& scene, bool queensRevenge) override {
        calls.push_back("loadSurvivalArena " + std::to_string(queensRevenge));
        if (arenaFailure) throw std::runtime_error(*arenaFailure);
        scene.survival.runActive = arenaStarts;
    }
    void loadExtermination(Scene&, std::uint32_t level) override {
        calls.push_back("loadExtermination " + std::to_string(level));
    }
    void saveMarrowfenSlot(Scene&, std::uint32_t slot) override {
        calls.push_back("saveMarrowfenSlot " + std::to_string(slot));
    }
    void leaveMode(Scene&) override { calls.push_back("leaveMode"); }

    std::function<void(Scene&)> slotAction;     // what the slot operation does (it may throw)
    std::function<void(Scene&)> restartAction;  // what the restart does
    std::map<std::wstring, ProgressSnapshot> passwords;
    std::optional<std::string> arenaFailure;
    bool arenaStarts = true;
    CallLog calls;
};

class RecordingHost final : public MenuCommandHost, public MenuCommandWindow {
public:
    // MenuCommandHost
    MenuCommandWindow* window() override { return hasWindow ? this : nullptr; }
    MenuCommandModes& gameModes() override { return modes; }
    bool coopLobbyAction(MenuCommand command) override {
        if (command < MenuCommandCode::CoopHost || command > MenuCommandCode::CoopContinue) return false;
        calls.push_back("coopLobbyAction " + std::to_string(command));
        return true;
    }
    bool coopSessionActive() const override { return coopSession; }
    void startReplayPlayback(const std::filesystem::path& replay) override {
        calls.push_back("startReplayPlayback " + replay.filename().string());
    }
    bool openFolder(const std::filesystem::path& folder) override {
        calls.push_back("openFolder " + folder.filename().string());
        return folderOpens;
    }
    void applyRendererSettings(Menu&) override { calls.push_back("applyRendererSettings"); }
    void logSessionError(std::string_view text) override { errors.emplace_back(text); }

    // MenuCommandWindow
    void clearKeys() override { calls.push_back("clearKeys"); }
    void setMouseCapture(bool capture) override { calls.push_back("setMouseCapture " + std::to_string(capture)); }
    void invalidate() override { calls.push_back("invalidate"); }
    void applyDisplayMode() override { calls.push_back("applyDisplayMode"); }
    void close() override { calls.push_back("close"); }

    FakeModes modes;
    bool hasWindow = true;
    bool coopSession = false;
    bool folderOpens = true;
    CallLog calls;
    std::vector<std::string> errors;
};

class CommandRig {
public:
    CommandRig() : scene(ScenePlatform{}, SceneServices{&render, &menus, &sceneModes, {}}) {
        fixtures::writeGameData(root);
        scene.root = root.path();
        scene.menu.userRoot = root.path();
        scene.menu.dataRoot = root.path();
        scene.menu.services.saveSlots = &slots;
        scene.moviesEnabled = true;
    }
    CommandRig(const CommandRig&) = delete;
    CommandRig& operator=(const CommandRig&) = delete;

    std::filesystem::path level(const std::string& code) const { return fixtures::gameLevelPath(root, code); }
    // Installs a level the synthetic installation leaves out, with the textures of 111.
    void install(const std::string& code) {
        fixtures::writeGameLevel(root, code, fixtures::gameLevel(code));
        std::filesystem::copy_file(level("111").parent_path() / "111GFX.BIN",
                                   level(code).parent_path() / (code + "GFX.BIN"),
                                   std::filesystem::copy_options::overwrite_existing);
        scene.installedLevels.clear();  // the next load lists the levels again
    }
    // Takes a level of the installation away: its mission has no installed level from the next
    // load on.
    void uninstall(const std::string& code) {
        std::filesystem::remove(level(code));
        scene.installedLevels.clear();
    }
    // `code` loaded and being played: the brief read, the menu closed.
    void play(const std::string& code) {
        scene.levelPath = level(code);
        scene.load(false);
        scene.mission.briefShowing = 0;
        scene.menu.gameInProgress = true;
        scene.menu.menuOpen = false;
    }
    // The pause menu over the game, with `screen` on top of it.
    void pause(const ScreenId& screen) {
        openPause(scene.menu);
        if (screen != scene.menu.screen) pushScreen(scene.menu, screen);
    }
    void run(MenuCommand command) { runMenuCommand(scene, host, command); }

    fixtures::TempRoot root;
    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes sceneModes;
    SettableSlots slots;
    RecordingHost host;
    Scene scene;
};

}  // namespace morvath::testing
