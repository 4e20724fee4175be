/*
 * Runs the menu's command host against recording doubles and checks what it passes on: renderer
 * settings, a folder to open, the error text of a failed command. The replay double and the fake
 * GPU renderer write to one shared call log, so the order of calls can be compared as a single
 * list. The last test uses no bare host; it runs a whole Program and steers it with key events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_rig.h"
#include "app/shell/menu_command_host.h"
#include "fixtures/temp_root.h"
#include "frontend/commands/menu_commands.h"
#include "platform/system/fake_child_process.h"

namespace morvath::app {
namespace {

using testing::CallLog;
using testing::FakeGpuRenderer;
using testing::RecordingCoop;
using testing::RecordingReplays;

struct HostRig {
    CallLog calls;
    RecordingCoop coop;
    // Built from calls, which therefore has to be declared above it.
    RecordingReplays replays{calls};
    std::vector<std::string> errors;
    // The null is the child launcher, so this host has no desktop. The error callback holds this,
    // which ties the rig to its address.
    ProgramMenuHost host{coop, replays, nullptr, [this](std::string_view text) { errors.emplace_back(text); }};
};

TEST(MenuCommandHost, TheRendererFollowsTheSettingsWhenThereIsOne) {
    HostRig rig;
    Menu menu;
    menu.vsync = true;
    menu.textureFiltering = 1;
    menu.msaa = 8;
    rig.host.applyRendererSettings(menu);
    EXPECT_TRUE(rig.calls.empty()) << "nothing without a GPU renderer";
    EXPECT_EQ(menu.msaa, 8u);

    FakeGpuRenderer gpu(rig.calls, true);
    rig.host.setGpuRenderer(&gpu);
    rig.host.applyRendererSettings(menu);
    EXPECT_EQ(rig.calls, (CallLog{"setVsync on", "chooseMsaa 8", "setTextureFiltering 1"})) << "filtering last";
    // The 8 asked for is not among the choices 0, 2 and 4, so the menu comes down to 4.
    EXPECT_EQ(menu.msaaChoices, (std::vector<std::uint32_t>{0, 2, 4}));
    EXPECT_EQ(menu.msaa, 4u);
    // The renderer is a local destroyed before the rig, so the host must let go of it first.
    rig.host.setGpuRenderer(nullptr);
}

TEST(MenuCommandHost, FoldersOpenInTheDesktopsFileManagerWhenThereIsOne) {
    HostRig rig;
    fixtures::TempRoot root;
    const std::filesystem::path folder = root.path() / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(rig.host.openFolder(folder)) << "no desktop";
    plat::FakeChildLauncher desktop;
    ProgramMenuHost host(rig.coop, rig.replays, &desktop, {});
    EXPECT_TRUE(host.openFolder(folder));
    ASSERT_EQ(desktop.started().size(), 1u);
    EXPECT_EQ(desktop.latest().program, ProgramMenuHost::kOpenFolderProgram);
    EXPECT_EQ(desktop.latest().arguments, (std::vector<std::string>{folder.string()}));
    EXPECT_TRUE(desktop.latest().options.outlivesOwner) << "the file manager stays when the game ends";
    EXPECT_FALSE(host.openFolder(root.path() / "missing")) << "no such folder";
    desktop.refuseStarts = true;
    EXPECT_FALSE(host.openFolder(folder)) << "no file manager installed";
}

TEST(MenuCommandHost, WithoutAReplayPlayerWatchingAReplayFailsOnTheMenu) {
    HostRig rig;
    Scene scene;
    scene.menu.replays = {"/r/a.qxr"};
    scene.menu.menuOpen = true;
    runMenuCommand(scene, rig.host, MenuCommandCode::WatchReplay);
    EXPECT_EQ(rig.errors, (std::vector<std::string>{"menu command failed: Replay playback is not available"}));
    EXPECT_TRUE(scene.menu.menuOpen);
}

TEST(MenuCommandHost, TheExitCommandClosesTheWindowAndEndsTheLoop) {
    testing::ProgramRig rig;
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(program.pass());
    // The main menu's last row is Exit (Up wraps to it), then Yes on the question.
    for (const std::uint32_t key : {38u, 13u, 40u, 13u}) rig.window.push(plat::Event::keyDown(key));
    // Moves the rig's time on before the pass that handles the four queued keys.
    rig.advance(0.02);
    EXPECT_FALSE(program.pass()) << "the window closed in this pass's events";
    EXPECT_EQ(program.shutdown(), 0);
}

}  // namespace
}  // namespace morvath::app
