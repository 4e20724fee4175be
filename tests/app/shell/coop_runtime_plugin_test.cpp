// The co-op runtime plugged into the program: the menu's lobby command reaches it through the
// program's command host, and the main loop pumps its session and hands it the world's steps
// until the session ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/program_rig.h"
#include "app/shell/coop_runtime_plugin.h"
#include "app/shell/menu_command_host.h"
#include "app/window/main_window.h"
#include "fixtures/arena_folder.h"
#include "frontend/commands/menu_commands.h"
#include "platform/net/fake_channel.h"
#include "platform/system/fake_child_process.h"
#include "platform/system/utf8.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/fake_clipboard.h"
#include "transport/channel_frame.h"

namespace morvath::app {
namespace {

using testing::ProgramRig;

struct CoopRig {
    CoopRig() {
        rig.root.writeText(rig.programPath().lexically_relative(rig.root.path()), "the game program");
        for (const char* name : {"SURVIVAL", "SURVIVAL2", "SURVIVAL3"}) {
            fixtures::writeArenaFolder(rig.root, std::filesystem::path("GameData") / name, "size=12,9\nstart=2,3\ndoor=5,0,0,1,5:1\n");
        }
        rig.coopPlugin = &plugin;
    }
    // The program goes first, as in the game, where the runtime outlives it.
    ~CoopRig() { rig.instance.reset(); }
    coop::CoopRuntimePlatform platform() {
        coop::CoopRuntimePlatform p;
        p.transport = {&channels, &launcher, rig.ticks.get(), rig.programPath()};
        p.programFile = rig.programPath();
        p.clipboard = &clipboard;
        p.logSessionError = [this](std::string_view text) { errors.emplace_back(text); };
        return p;
    }
    bool passAfter(double seconds) {
        rig.advance(seconds);
        return rig.instance->pass();
    }

    ProgramRig rig;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::FakeClipboard clipboard;
    std::vector<std::string> errors;
    coop::KelvarinCoopRuntime runtime{rig.scene, platform()};
    CoopRuntimePlugin plugin{runtime};
};

TEST(CoopRuntimePlugin, TheLobbyCommandHostsAndTheLoopRunsTheSessionUntilItEnds) {
    CoopRig coop;
    Program& program = coop.rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(coop.passAfter(0.02));
    ProgramMenuHost commands(coop.plugin, coop.rig.replays, nullptr, {});

    runMenuCommand(coop.rig.scene, commands, MenuCommandCode::CoopHost);
    ASSERT_TRUE(coop.plugin.sessionActive()) << plat::toUtf8(coop.rig.scene.menu.statusText);
    EXPECT_EQ(coop.rig.scene.menu.screen, "coop-lobby");

    // The transport program connects; the loop's pump sends it the start command.
    const std::unique_ptr<plat::FakeByteStream> transport = coop.channels.connect({coop.launcher.latest().processId, true});
    ASSERT_TRUE(coop.passAfter(0.02));
    std::vector<std::uint8_t> received(256);
    const plat::StreamResult got = transport->receive(received);
    ASSERT_EQ(got.status, plat::StreamStatus::ok);
    transport::ChannelFrameReader reader([](std::uint32_t) { return true; });
    reader.append({received.data(), got.bytes});
    transport::ChannelFrame frame;
    ASSERT_EQ(reader.next(frame), transport::ChannelFrameReader::Step::frame);
    EXPECT_EQ(frame.kind, transport::kKindStart);

    // The session steps on its own clock; the loop's own steps stand still.
    const std::uint32_t steps = program.loop()->fixedSteps();
    const std::uint32_t sessionSteps = coop.runtime.stepTick;
    ASSERT_TRUE(coop.passAfter(0.1));
    EXPECT_EQ(coop.runtime.stepTick, sessionSteps + 3);
    EXPECT_EQ(program.loop()->fixedSteps(), steps);

    std::vector<std::uint8_t> failure;
    const std::string text = "Teammate disconnected";
    transport::appendChannelFrame(failure, transport::kKindError, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    ASSERT_EQ(transport->send(failure).bytes, failure.size());
    ASSERT_TRUE(coop.passAfter(0.02));
    EXPECT_FALSE(coop.plugin.sessionActive());
    EXPECT_EQ(coop.rig.scene.menu.statusText, L"Teammate disconnected");
    EXPECT_EQ(coop.rig.scene.menu.screen, "main");
    EXPECT_EQ(coop.errors, std::vector<std::string>{"co-op session stopped: Teammate disconnected"});
}

// On the guest the host's snapshot, not a menu command, closes the lobby and starts play: the
// program's window then takes the mouse at once, as the host's Start does on its side, and no
// key pressed in the lobby acts in the game.
TEST(CoopRuntimePlugin, TheGuestsWindowTakesTheMouseWhenTheSessionStartsPlay) {
    CoopRig coop;
    Program& program = coop.rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(coop.passAfter(0.02));
    Menu& menu = coop.rig.scene.menu;
    menu.screen = "coop-lobby";
    ASSERT_TRUE(menu.menuOpen);
    ASSERT_FALSE(coop.rig.window.captured);
    ASSERT_TRUE(coop.runtime.enteredPlay) << "the program fills the runtime's slot";

    KeyState& keys = program.mainWindow()->keys();
    keys.heldKeys[plat::vk::kEnter] = 1;
    keys.pressedKeys[plat::vk::kEnter] = 1;
    menu.menuOpen = false;  // as the snapshot leaves it
    menu.gameInProgress = true;
    coop.runtime.enteredPlay();
    EXPECT_TRUE(coop.rig.window.captured);
    EXPECT_TRUE(program.mainWindow()->mouseCaptured());
    EXPECT_FALSE(keys.held(plat::vk::kEnter));
    EXPECT_FALSE(keys.pressed(plat::vk::kEnter));
    EXPECT_EQ(coop.rig.window.title().find(kPausedTitleSuffix), std::wstring::npos);
    ASSERT_TRUE(coop.passAfter(0.02));
    EXPECT_TRUE(coop.rig.window.captured) << "the loop keeps it while the menu stays closed";

    coop.rig.instance.reset();
    EXPECT_FALSE(coop.runtime.enteredPlay) << "nothing of the program is left in the runtime";
}

}  // namespace
}  // namespace morvath::app
