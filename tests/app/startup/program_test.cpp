/*
 * Runs Program on a ProgramRig, whose window, pads, sound, GPU and clock are scripted, and reads
 * the outcome from the scene, the session log, the error boxes and the rig's list of calls. A test
 * arranges files, settings and failures on the rig before the program starts, since start-up takes
 * them as it finds them. It then calls run() for a whole run, or start(), pass() and shutdown()
 * one at a time, pushing window events and advancing the clock between passes. start() gives a
 * false value when play can go on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup/game_data_check.h"
#include "fixtures/file_contents.h"
#include "modes/level_password.h"
#include "app/program_rig.h"
#include "app/startup/mode_progress.h"
#include "fixtures/gpu_shader_files.h"
#include "fixtures/unreadable_entry.h"

namespace morvath::app {
namespace {

using testing::ProgramRig;
using GpuRendererOfRender = ::morvath::GpuRenderer;

// The session log's lines without their time stamps.
std::vector<std::string> logLines(const ProgramRig& rig) {
    std::vector<std::string> lines;
    const std::string text = rig.sessionLog();
    // The header ends at the first empty line, so the search is for two line ends in a row. A log
    // that never got that far gives an empty list.
    std::size_t begin = text.find("\r\n\r\n");  // after the header block
    if (begin == std::string::npos) return lines;
    begin += 4;
    // Takes one entry per line end and moves begin two characters past it. Text after the last
    // line end is left out, so an entry counts once it has been written whole.
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        const std::string line = text.substr(begin, end - begin);
        // Cuts the first 14 characters: a line of 20 keeps its last 6. A line of 14 or fewer is
        // kept as it is, so an odd line shows up in a failed comparison instead of turning into an
        // empty one.
        lines.push_back(line.size() > 14 ? line.substr(14) : line);
    }
    return lines;
}

// Compares whole entries, not parts of them. Looking for an empty string therefore finds nothing
// as long as no call is recorded as empty, which the renderer table below relies on.
bool contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(ProgramStart, SimulatedErrorLogsAndEndsCleanlyBeforeAnyLevelLoads) {
    ProgramRig rig;
    EXPECT_EQ(rig.program({"--simulate-error"}).run(), 0);
    // The whole list is compared, so an extra entry would fail too. The closing line shows that
    // the switch leaves by the normal way out, with exit code 0, although an error was logged.
    EXPECT_EQ(logLines(rig), (std::vector<std::string>{"Now: Error log check",
                                                        "ERROR: simulated minor error (the game carried on)",
                                                        "Closed normally"}));
    EXPECT_EQ(rig.scene.enemies, nullptr) << "no level was loaded";
    EXPECT_FALSE(rig.window.exists());
    EXPECT_TRUE(rig.boxes.empty());
}

TEST(ProgramStart, CrashSwitchesLogTheCheckThenFault) {
    struct Case {
        const char* argument;
        const char* state;
        const char* fault;
    } cases[] = {
        {"--simulate-crash", "Now: Crash report check", "simulateCrash"},
        {"--simulate-abort", "Now: Crash report check", "simulateAbort"},
    };
    for (const Case& c : cases) {
        // No game data is laid down for this rig. The switch has to act before the data check, or
        // the run would end with the message about the missing disc instead.
        ProgramRig rig(false);
        rig.program({c.argument}).run();
        // The rig records the fault instead of carrying it out. The log then holds the check line
        // and no closing line, as it would after a process that really faulted.
        EXPECT_EQ(rig.calls, (testing::CallLog{c.fault})) << c.argument;
        EXPECT_EQ(logLines(rig), (std::vector<std::string>{c.state})) << c.argument;
    }
}

TEST(ProgramStart, AFolderNamedLikeACheckKeepsTheSessionLog) {
    // The program lies under <root>/decompilation/..., and the test root's name is the player's
    // folder; a --level whose path holds check words is the player's choice too.
    ProgramRig rig;
    const std::filesystem::path level = fixtures::gameLevelPath(rig.root, "111");
    // A search for check words anywhere in the argument would find "test" and "audit" in this
    // folder's name and switch the log off.
    const std::filesystem::path odd = rig.root.path() / "my-test-audit" / "L111LEV.MAP";
    std::filesystem::create_directories(odd.parent_path());
    std::filesystem::copy_file(level, odd);
    // The graphics file goes along with the level, which keeps the pair side by side as in the
    // game folder.
    std::filesystem::copy_file(level.parent_path() / "111GFX.BIN", odd.parent_path() / "111GFX.BIN");
    ASSERT_FALSE(rig.program({"--level", odd.string()}).start());
    EXPECT_TRUE(rig.log.enabled());
    EXPECT_EQ(rig.scene.levelPath, odd);
}

TEST(ProgramStart, WithoutAnImportedDiscThePlayerIsToldWhatIsMissingAndHowToImportIt) {
    ProgramRig rig(false);
    EXPECT_EQ(rig.program().run(), 1);
    ASSERT_EQ(rig.boxes.size(), 1u);
    const std::string& box = rig.boxes[0];
    const std::string disc = (rig.root.path() / "GameData" / "PS1" / "CD").string();
    // rfind with position 0 can match at the very start alone, so this is a prefix test: the box
    // must open with the sentence.
    EXPECT_EQ(box.rfind("No imported game disc was found.", 0), 0u) << box;
    EXPECT_NE(box.find("Missing: " + disc + "\n"), std::string::npos) << box;
    EXPECT_NE(box.find("launcher"), std::string::npos) << box;
    EXPECT_NE(box.find("import"), std::string::npos) << box;
    EXPECT_TRUE(box.ends_with(std::string(kLogSavedSentence)));
    EXPECT_FALSE(rig.window.exists());
    EXPECT_TRUE(rig.logHas("ERROR: No imported game disc was found."));
    EXPECT_TRUE(rig.logHas("Closed with an error (exit code 1)"));

    // A disc folder without the disc's executable names the executable.
    rig.root.writeText("GameData/PS1/CD/SECT11/readme.txt", "x");
    EXPECT_NE(missingGameDataMessage(rig.root.path()).find("Missing: " + discExecutablePath(rig.root.path()).string()),
              std::string::npos);
    // With the full data written, the same call returns an empty string, which is its sign that
    // nothing is missing.
    fixtures::writeGameData(rig.root);
    EXPECT_EQ(missingGameDataMessage(rig.root.path()), "");
}

TEST(ProgramStart, AWindowThatCannotBeCreatedEndsTheRunWithABox) {
    ProgramRig rig;
    rig.window.failCreate = true;
    EXPECT_EQ(rig.program().run(), 1);
    // Comparing the whole vector also shows that the way out adds no second box.
    EXPECT_EQ(rig.boxes, (std::vector<std::string>{"Cannot create window" + std::string(kLogSavedSentence)}));
    EXPECT_TRUE(rig.logHas("ERROR: Cannot create window"));
}

TEST(ProgramStart, TheInteractiveGameStartsOnTheMainMenuWithTheStartUpMoviesQueued) {
    ProgramRig rig;
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    const Scene& scene = rig.scene;
    EXPECT_EQ(scene.root, rig.root.path());
    // Without --level, level 111 is loaded behind the menu. An open menu with gameInProgress false
    // means that there is no game to resume yet.
    EXPECT_EQ(scene.levelPath, fixtures::gameLevelPath(rig.root, "111"));
    EXPECT_NE(scene.enemies, nullptr);
    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_FALSE(scene.menu.gameInProgress);
    EXPECT_EQ(scene.menu.screen, "main");
    EXPECT_EQ(scene.mission.briefShowing, 1);
    EXPECT_TRUE(scene.replayRecording);
    EXPECT_TRUE(scene.moviesEnabled);
    // start() fills the queue and leaves the playing to later passes, so all five names are still
    // there and in order.
    EXPECT_EQ(scene.movieQueue, (std::deque<std::string>{"LEGAL", "KVZ", "TORVANE", "ZANTH", "INTRO"}));
    EXPECT_EQ(rig.progress.achievementsFile, rig.root.path() / "decompilation" / "user" / "achievements.txt");
    EXPECT_TRUE(rig.window.exists());
    EXPECT_TRUE(rig.window.visible());
    EXPECT_EQ(rig.window.clientSize(), (plat::ScreenSize{1280, 800}));
    EXPECT_EQ(rig.window.title(), std::wstring(kWindowTitle));
    EXPECT_TRUE(scene.audio && scene.audio->isRunning());
    EXPECT_TRUE(rig.pads.started);
    EXPECT_EQ(program.gamepad().bindings, kDefaultPadBindings);
    EXPECT_TRUE(rig.log.enabled());
    EXPECT_FALSE(scene.menu.monitors.empty()) << "the menu lists the displays";

    // The level passwords the world asks for are the real ones.
    ProgressSnapshot snapshot;
    // Mission 3 and weapon 2 give the snapshot some content; the service and the direct call must
    // then produce the same password from it.
    snapshot.missionIndex = 3;
    snapshot.weapon = 2;
    EXPECT_EQ(rig.scene.services.gameModes->encodePassword(snapshot), encodePassword(snapshot));
}

TEST(ProgramStart, TheMenuTakesTheKeysAndStartsANewCampaign) {
    ProgramRig rig;
    Program& program = rig.program();
    ASSERT_FALSE(program.start());
    ASSERT_TRUE(program.pass());
    // Events are read by the next pass, so each key needs its push, some time on the clock and a
    // pass before the menu can be examined. Key 13 is Enter.
    rig.window.push(plat::Event::keyDown(13));  // Start
    rig.window.push(plat::Event::keyUp(13));
    rig.advance(0.02);
    ASSERT_TRUE(program.pass());
    EXPECT_EQ(rig.scene.menu.screen, "new-difficulty");
    rig.window.push(plat::Event::keyDown(13));  // the selected difficulty
    rig.advance(0.02);
    ASSERT_TRUE(program.pass());
    EXPECT_FALSE(rig.scene.menu.menuOpen);
    EXPECT_TRUE(rig.scene.menu.gameInProgress);
    EXPECT_TRUE(program.mainWindow()->mouseCaptured());
    EXPECT_EQ(rig.scene.mission.briefShowing, 1) << "the mission brief comes first";

    rig.window.push(plat::Event::keyDown(13));  // past the brief
    rig.advance(0.02);
    ASSERT_TRUE(program.pass());
    ASSERT_EQ(rig.scene.mission.briefShowing, 0);
    // The count is taken as a difference from here, so steps made during the menu or the brief
    // cannot help the test to pass.
    const std::uint32_t steps = program.loop()->fixedSteps();
    for (int i = 0; i < 30; ++i) {
        rig.advance(1.0 / 30.0);
        ASSERT_TRUE(program.pass());
    }
    // 30 passes of 1/30 second make one second of play. Asking for 29 steps leaves room for one
    // that rounding puts off to a later pass.
    EXPECT_GE(program.loop()->fixedSteps() - steps, 29u) << "the level runs";
}

// The command line beats the setting: with dx11 given and 3 stored, backend 0 is started. The
// stored 8 samples come down to 4, the highest choice this GPU offers, or to 0 in software.
TEST(ProgramStart, TheRendererComesFromTheCommandLineOrTheSettings) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Three states: true starts, false tries and fails, and no value leaves nothing to try, so
        // that no initBackend call is expected.
        std::optional<bool> gpuStarts;  // none: the build has no GPU renderer
        std::uint32_t setting;
        const char* init;  // the expected initBackend call, "" for none
        bool gpu;
        std::vector<std::uint32_t> msaaChoices;
        std::uint32_t msaa;
    } cases[] = {
        {"dx11 from the command line", {"--renderer", "dx11"}, true, 3, "initBackend 0", true, {0, 2, 4}, 4},
        {"the setting when not given", {}, true, 2, "initBackend 2", true, {0, 2, 4}, 4},
        {"software from the command line", {"--renderer", "software"}, true, 0, "", false, {0}, 0},
        {"software from the setting", {}, true, 3, "", false, {0}, 0},
        {"a GPU renderer that cannot start", {"--renderer", "dx12"}, false, 0, "initBackend 1", false, {0}, 0},
        {"a build without a GPU renderer", {}, std::nullopt, 0, "", false, {0}, 0},
    };
    for (const Case& c : cases) {
        ProgramRig rig;
        rig.gpu = c.gpuStarts;
        rig.settings([&](MenuSettings& s) {
            s.renderer = c.setting;
            s.msaa = 8;
            s.textureFiltering = 1;
        });
        Program& program = rig.program(c.arguments);
        ASSERT_FALSE(program.start()) << c.name;
        // Works in both directions: a named call must have been made, and for an empty init the
        // search finds nothing while the right side is false as well.
        EXPECT_EQ(contains(rig.calls, c.init), *c.init != '\0') << c.name;
        EXPECT_EQ(program.gpuRenderer() != nullptr, c.gpu) << c.name;
        // The window's kind follows the attempt and not its result: in the dx12 row the renderer
        // fails, yet the window was made for OpenGL.
        EXPECT_EQ(rig.window.openGl(), *c.init != '\0') << c.name << ": a window for OpenGL only for a GPU renderer";
        EXPECT_EQ(rig.scene.menu.msaaChoices, c.msaaChoices) << c.name;
        EXPECT_EQ(rig.scene.menu.msaa, c.msaa) << c.name;
        // The stored filtering is handed to a renderer that started; after a fallback to software
        // the call must not appear.
        EXPECT_EQ(contains(rig.calls, "setTextureFiltering 1"), c.gpu) << c.name;
    }
}

TEST(ProgramStart, AGpuRendererThatCannotStartIsReportedAndTheGameDrawsInSoftware) {
    ProgramRig rig;
    rig.gpu = false;
    ASSERT_FALSE(rig.program({"--renderer", "dx12"}).start());
    // Backend 1 is the number for dx12, so the log tells which renderer was asked for, while the
    // player's banner leaves the number out.
    EXPECT_TRUE(rig.logHas("ERROR: GPU renderer unavailable (requested backend 1); using software"));
    EXPECT_EQ(rig.scene.banner.text, L"GPU renderer unavailable; using software");
    EXPECT_EQ(rig.scene.banner.countdown, 300u);
    // A renderer that fails to start has been created all the same, and it must be let go when
    // software takes over.
    EXPECT_TRUE(contains(rig.calls, "renderer released"));
    // An error leaves this file in the session's folder even though the game carries on.
    EXPECT_TRUE(std::filesystem::exists(rig.log.sessionFolder() / "had-errors"));
}

TEST(ProgramStart, OpenGlOnASoftwareRasteriserGivesWayToTheSoftwareRendererAndTheLogSaysWhy) {
    // The device name decides between the rows. The graphics card's name mentions LLVM as well, so
    // a match on that word alone would turn a real GPU away; "llvmpipe" is what sets these names
    // apart.
    constexpr const char* kLlvmpipe = "OpenGL llvmpipe (LLVM 15.0.6, 256 bits)";
    struct Case {
        const char* name;
        const char* device;
        bool keep;  // MORVATH_ALLOW_SOFTWARE_GL=1
        bool gpu;
        std::string rendererLine;
    } cases[] = {
        {"llvmpipe", kLlvmpipe, false, false,
         std::string("Renderer: software (") + kLlvmpipe +
             " is a software rasteriser, slower than the game's own software renderer; "
             "MORVATH_ALLOW_SOFTWARE_GL=1 keeps OpenGL)"},
        {"llvmpipe kept", kLlvmpipe, true, true, std::string("Renderer: ") + kLlvmpipe},
        {"a graphics card", "OpenGL AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", false, true,
         "Renderer: OpenGL AMD Radeon RX 6600 (navi23, LLVM 15.0.6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRig rig;
        rig.recordingGpu = true;
        rig.gpuDeviceName = c.device;
        rig.keepSoftwareGl = c.keep;
        // Without shader files the renderer gives way to software for a different reason, as a
        // later test shows, so they are laid down for every row to leave the device name as the
        // deciding point.
        fixtures::writeGpuShaderStandIns(rig.root);
        Program& program = rig.program({"--renderer", "dx11"});
        ASSERT_FALSE(program.start());
        EXPECT_EQ(program.gpuRenderer() != nullptr, c.gpu);
        // The line end is part of the search. It keeps the row that expects the bare device name
        // from matching a longer line that goes on with an explanation.
        EXPECT_TRUE(rig.logHas(c.rendererLine + "\r\n")) << rig.sessionLog();
        EXPECT_FALSE(rig.logHas("ERROR: ")) << "a choice, not a failure";
        EXPECT_EQ(rig.scene.banner.countdown, 0u) << "nothing to warn the player about";
        // The recording device offers up to 8 samples, while software offers the single choice 0,
        // no multisampling.
        const std::vector<std::uint32_t> msaa = c.gpu ? std::vector<std::uint32_t>{0, 2, 4, 8} : std::vector<std::uint32_t>{0};
        EXPECT_EQ(rig.scene.menu.msaaChoices, msaa);
        rig.advance(0.02);
        ASSERT_TRUE(program.pass());
        // The software picture reaches the player through the window's present call. A GPU
        // renderer draws without it, so its count stays at zero.
        EXPECT_EQ(rig.window.presentCalls != 0, !c.gpu) << "the software picture is shown on the window";
    }
}

TEST(ProgramStart, TheProgramsGpuRendererDrawsTheFramesAndTheLogNamesIt) {
    ProgramRig rig;
    rig.recordingGpu = true;
    fixtures::writeGpuShaderStandIns(rig.root);
    Program& program = rig.program({"--renderer", "dx11"});
    ASSERT_FALSE(program.start());
    ASSERT_NE(rig.gpuDevice, nullptr);
    EXPECT_TRUE(rig.window.openGl());
    EXPECT_TRUE(rig.logHas("Renderer: Recording"));
    rig.advance(0.02);
    ASSERT_TRUE(program.pass());
    ASSERT_FALSE(rig.gpuDevice->frames.empty());
    EXPECT_EQ(rig.window.presentCalls, 0u) << "nothing goes the software way";
    // The picture is the frame's HUD layer, made opaque.
    const auto hudDraws = rig.gpuDevice->frames.back().drawsOn(GpuRendererOfRender::kHudView);
    // One draw on the HUD view means that the picture is laid down as a single layer; the test
    // then follows that draw to its first texture and looks at the pixels.
    ASSERT_EQ(hudDraws.size(), 1u);
    const auto& hud = rig.gpuDevice->texture(hudDraws[0]->textures.at(0).texture);
    // The OR sets the top byte, alpha, to 255 whatever the painter's colour holds there, which is
    // what makes the layer opaque.
    EXPECT_EQ(hud.pixels.at(0), 0xFF000000u | testing::SolidPainter::kColour);
}

TEST(ProgramStart, WithoutItsShadersTheGpuRendererGivesWayToSoftware) {
    ProgramRig rig;
    rig.recordingGpu = true;
    // The second argument names the shader to leave out. One missing file is enough to refuse the
    // GPU renderer as a whole.
    fixtures::writeGpuShaderStandIns(rig.root, "fs_world");
    Program& program = rig.program({"--renderer", "dx11"});
    ASSERT_FALSE(program.start());
    EXPECT_EQ(program.gpuRenderer(), nullptr);
    // The three entries cover the cause, the fallback with the backend that was asked for (0 for
    // dx11), and the renderer in use afterwards.
    EXPECT_TRUE(rig.logHas("GPU renderer cannot start: Missing GPU shader: "));
    EXPECT_TRUE(rig.logHas("ERROR: GPU renderer unavailable (requested backend 0); using software"));
    EXPECT_TRUE(rig.logHas("Renderer: software"));
    EXPECT_EQ(rig.scene.menu.msaaChoices, (std::vector<std::uint32_t>{0}));
    rig.advance(0.02);
    ASSERT_TRUE(program.pass());
    EXPECT_GE(rig.window.presentCalls, 1u) << "the software picture on the same window";
}

// Neither failure ends start-up: start() still gives a false value. The sound message is shown for
// 300 counts and the one about the pads for 180, and the latter names the input that still works.
TEST(ProgramStart, MissingSoundOrPadsLeaveTheGameRunningWithAMessage) {
    {
        ProgramRig rig;
        rig.audioScript.failAt = plat::AudioDeviceScript::Call::Open;
        ASSERT_FALSE(rig.program().start());
        EXPECT_TRUE(rig.logHas("ERROR: audio device could not start"));
        EXPECT_EQ(rig.scene.banner.text, L"Audio device could not start");
        EXPECT_EQ(rig.scene.banner.countdown, 300u);
    }
    {
        ProgramRig rig;
        rig.pads.failInit = true;
        ASSERT_FALSE(rig.program().start());
        EXPECT_EQ(rig.scene.banner.text, L"Controller input could not start; keyboard/mouse are available");
        EXPECT_EQ(rig.scene.banner.countdown, 180u);
    }
}

TEST(ProgramStart, PlayerFilesThatCannotBeReadStartTheGameOnDefaultsAndStayAsTheyWere) {
    // Runs a whole start for each kind of unreadable entry the fixtures list, with a new rig every
    // time so that one case leaves nothing behind for the next.
    for (const fixtures::UnreadableEntry entry : fixtures::kUnreadableEntries) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        ProgramRig rig;
        // ModeProgress is plugged in so that achievements.txt takes part in start-up. It is built
        // on the rig's scene and so has to be made after the rig.
        ModeProgress progress(rig.scene);
        rig.progressPlugin = &progress;
        const std::filesystem::path user = rig.root.path() / "decompilation" / "user";
        fixtures::placeUnreadable(user / "settings.cfg", entry);
        fixtures::placeUnreadable(user / "achievements.txt", entry);
        rig.window.failExclusive = true;  // the display falls back and saves the settings
        Program& program = rig.program();
        ASSERT_FALSE(program.start());
        // The cast compares the settings part of the menu alone, so that state such as the open
        // screen does not enter into it.
        EXPECT_EQ(static_cast<const MenuSettings&>(rig.scene.menu), MenuSettings{});
        EXPECT_FALSE(rig.scene.menu.achievements.isUnlocked(1));
        const std::vector<std::string> lines = logLines(rig);
        for (const char* line :
             {"settings.cfg could not be read; playing with the default settings and leaving the file as it is",
              "achievements.txt could not be read; no achievement counts as unlocked and the file is left as it is"}) {
            // Exactly one line for each file: the save that follows the display's fallback must
            // not repeat the message.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
        }
        // A changed value and an explicit save: even then the unreadable file must stay, because
        // writing over it would destroy whatever the player still had in it.
        rig.scene.menu.fov = 100;
        rig.scene.menu.services.saveSettings(rig.scene.menu);
        EXPECT_TRUE(fixtures::stillUnreadable(user / "settings.cfg", entry));
        EXPECT_TRUE(fixtures::stillUnreadable(user / "achievements.txt", entry));
    }
}

TEST(ProgramStart, OneDamagedSettingCostsOnlyThatSettingWhenTheDisplayFallsBackAtStartUp) {
    ProgramRig rig;
    // Values from several parts of the settings are changed, so a reader that stopped at the
    // damaged line, or dropped everything because of it, would be noticed.
    MenuSettings chosen;
    chosen.sfx = 35;
    chosen.display_mode = 2;
    chosen.fov = 104;
    chosen.padBindings[3] = 25;
    chosen.keyBindings[KeyAction::Objectives] = 71;
    std::string text = settingsText(chosen);
    // The assert guards the replace, which throws when it is given npos as its position. Six
    // characters are exchanged for six others, so the rest of the file keeps its shape.
    const std::size_t sfx = text.find("sfx 35");
    ASSERT_NE(sfx, std::string::npos);
    text.replace(sfx, 6, "sfx 3S");  // a letter S for the five
    rig.root.writeText("decompilation/user/settings.cfg", text);
    rig.window.failExclusive = true;
    ASSERT_FALSE(rig.program().start());

    // Exclusive fullscreen was refused: borderless is saved at once, over every setting that was read.
    MenuSettings expected = chosen;
    // The damaged "3S" must not be read as 3; the field goes back to its default as a whole.
    expected.sfx = MenuSettings{}.sfx;
    // Mode 2, exclusive fullscreen, was refused and became mode 1, borderless.
    expected.display_mode = 1;
    EXPECT_EQ(static_cast<const MenuSettings&>(rig.scene.menu), expected);
    // Read back from disk because the fallback saves at once: a setting lost in reading would by
    // now be lost in the file as well, not just in memory.
    MenuSettings saved;
    loadSettings(saved, settingsPath(rig.root.path()));
    EXPECT_EQ(saved, expected);
}

TEST(ProgramStart, StartUpWarningsShowOnTheMenuAndAgainWhenPlayBegins) {
    ProgramRig rig;
    rig.audioScript.failAt = plat::AudioDeviceScript::Call::Open;
    rig.gpu = false;
    Program& program = rig.program({"--renderer", "dx11"});
    ASSERT_FALSE(program.start());
    // Both warnings share one line, sound first and renderer second, joined by a full stop and a
    // space.
    const std::wstring both = L"Audio device could not start. GPU renderer unavailable; using software";
    EXPECT_EQ(rig.scene.menu.statusText, both) << "the main menu's status line";
    EXPECT_TRUE(rig.scene.menu.menuOpen);

    // A new game loads its level, which clears the banner; play then shows the warnings.
    rig.scene.banner = {};
    // Puts the scene by hand into the state of a game just begun: menu closed, brief showing and,
    // below, the mouse captured. The warnings have to wait until the brief is gone.
    rig.scene.menu.menuOpen = false;
    rig.scene.mission.briefShowing = 1;
    program.mainWindow()->setMouseCapture(true);
    rig.advance(0.1);
    ASSERT_TRUE(program.pass());
    EXPECT_EQ(rig.scene.banner.countdown, 0u) << "not under the mission brief";
    rig.scene.mission.briefShowing = 0;
    rig.advance(0.1);
    ASSERT_TRUE(program.pass());
    EXPECT_EQ(rig.scene.banner.text, both);
    // The longest warning lasts 300 counts; up to 10 of them may already be used up after this
    // pass of 0.1 seconds.
    EXPECT_GE(rig.scene.banner.countdown, 290u) << "from its start, as long as the longest warning";

    // Shown once: when it has run out it does not come back.
    rig.scene.banner = {};
    rig.advance(0.1);
    ASSERT_TRUE(program.pass());
    EXPECT_EQ(rig.scene.banner.countdown, 0u);
}

TEST(ProgramStart, ASelfCheckRunsAfterTheLevelLoadsAndEndsTheRun) {
    ProgramRig rig;
    // An answer of 7 shows that the exit code is the check's own, since the other endings tested
    // here give 0 or 1.
    rig.selfChecks.answer = 7;
    EXPECT_EQ(rig.program({"--egg-self-test"}).run(), 7);
    EXPECT_EQ(rig.selfChecks.ran, "--egg-self-test");
    EXPECT_TRUE(rig.selfChecks.marked);
    EXPECT_TRUE(rig.selfChecks.levelLoaded);
    EXPECT_FALSE(rig.window.exists()) << "a self-check makes its own windows";
    EXPECT_FALSE(rig.log.enabled());
}

// How a failing run ends: a marked run leaves the failure record, an unmarked check run only its
// sentence on standard error (and in the log when it keeps one), an ordinary run an error box.
TEST(ProgramStart, AFailureEndsTheRunAsItsMarkSays) {
    // The folder is taken from the rig it is given, so each block looks for the record of its own
    // run.
    const auto reportsOf = [](const ProgramRig& rig) { return rig.root.path() / "decompilation" / "reports"; };
    {
        // An option of the option loop: the failure record, its sentence on standard error too.
        ProgramRig rig;
        // No answer is set on the rig, which makes it behave like a build without this check. The
        // failure that follows is the one under examination.
        EXPECT_EQ(rig.program({"--self-test"}).run(), 1);
        EXPECT_TRUE(rig.boxes.empty());
        EXPECT_EQ(fixtures::fileText(reportsOf(rig) / "exploration_checks.json"), "{\"status\":\"failed\"}\n");
        EXPECT_EQ(fixtures::fileText(reportsOf(rig) / "exploration-error.txt"), "This build has no self-check --self-test");
        EXPECT_EQ(rig.errorLines, (std::vector<std::string>{"This build has no self-check --self-test"}));
    }
    {
        // A check that marks only with the loop's options, given alone: no record, no box.
        ProgramRig rig;
        EXPECT_EQ(rig.program({"--survival-self-test"}).run(), 1);
        EXPECT_TRUE(rig.boxes.empty());
        EXPECT_FALSE(std::filesystem::exists(reportsOf(rig) / "exploration_checks.json"));
        EXPECT_EQ(rig.errorLines, (std::vector<std::string>{"This build has no self-check --survival-self-test"}));
    }
    {
        // The same with an option of the loop: the Survival check runs first, marked.
        ProgramRig rig;
        // An answer of 0 is a check that succeeded, which differs from no answer at all: the run
        // ends with 0 and not with the failure of the blocks above.
        rig.selfChecks.answer = 0;
        EXPECT_EQ(rig.program({"--egg-self-test", "--survival-self-test"}).run(), 0);
        EXPECT_EQ(rig.selfChecks.ran, "--survival-self-test");
        EXPECT_TRUE(rig.selfChecks.marked);
    }
    {
        // A check that always marks: the record, though the loop's options are absent.
        ProgramRig rig;
        EXPECT_EQ(rig.program({"--panel-audit"}).run(), 1);
        EXPECT_TRUE(rig.boxes.empty());
        EXPECT_EQ(fixtures::fileText(reportsOf(rig) / "exploration-error.txt"), "This build has no self-check --panel-audit");
    }
    {
        // A check run that keeps the session log: its failure goes there as well, and the log
        // is closed.
        ProgramRig rig;
        EXPECT_EQ(rig.program({"--extermination-views"}).run(), 1);
        EXPECT_TRUE(rig.logHas("ERROR: This build has no self-check --extermination-views"));
        EXPECT_EQ(fixtures::fileText(reportsOf(rig) / "exploration-error.txt"),
                  "This build has no self-check --extermination-views");
        EXPECT_TRUE(rig.boxes.empty());
    }
    {
        // The first level's load fails before any check: the loop's mark decides.
        ProgramRig rig(false);
        // The missing disc stops the level load, so the check never starts, yet the mark worked
        // out from the command line still chooses how the failure is reported.
        EXPECT_EQ(rig.program({"--coop-network-self-test"}).run(), 1);
        EXPECT_FALSE(std::filesystem::exists(reportsOf(rig) / "exploration_checks.json"));
        ASSERT_EQ(rig.errorLines.size(), 1u);
        EXPECT_NE(rig.errorLines[0].find("No imported game disc was found"), std::string::npos);
        EXPECT_TRUE(rig.boxes.empty());

        ProgramRig marked(false);
        // --enemy-self-test belongs to the option loop and marks the run, so the same failure now
        // leaves a record.
        EXPECT_EQ(marked.program({"--coop-network-self-test", "--enemy-self-test"}).run(), 1);
        EXPECT_NE(fixtures::fileText(reportsOf(marked) / "exploration-error.txt").find("No imported game disc was found"),
                  std::string::npos);
    }
    {
        // An ordinary run: the error box, nothing on standard error from the program itself.
        ProgramRig rig(false);
        EXPECT_EQ(rig.program().run(), 1);
        EXPECT_EQ(rig.boxes.size(), 1u);
        EXPECT_TRUE(rig.errorLines.empty());
    }
}

// Settings that make every shutdown step visible: exclusive fullscreen and a GPU renderer.
void everyShutdownStepVisible(ProgramRig& rig) {
    rig.gpu = true;
    rig.settings([](MenuSettings& s) {
        // Mode 2 gives the shutdown a display to restore, and renderer 0 below asks for a GPU
        // backend, which gives it a renderer to release.
        s.display_mode = 2;
        s.renderer = 0;
    });
}

TEST(ProgramShutdown, RunsInItsFixedOrder) {
    ProgramRig rig;
    everyShutdownStepVisible(rig);
    Program& program = rig.playing();
    // Had exclusive mode not been entered, there would be no display to restore and the list below
    // could not be met.
    ASSERT_TRUE(rig.window.exclusive);
    // Drops the calls made during start-up, so that the exact comparison covers the shutdown
    // alone.
    rig.calls.clear();
    EXPECT_EQ(program.shutdown(), 0);
    // The window was not closed by the player, so unlike in the next test the list holds no
    // "window destroyed".
    EXPECT_EQ(rig.calls, (testing::CallLog{"replay finished", "display restored", "renderer released", "mouse released"}));
    EXPECT_EQ(logLines(rig).back(), "Closed normally");
    // The pads have no entry in the call list, so their stop is read from the flag.
    EXPECT_FALSE(rig.pads.started) << "the pads stop last";
}

TEST(ProgramShutdown, HoldsWhenTheWindowIsClosedMidLevel) {
    ProgramRig rig;
    everyShutdownStepVisible(rig);
    Program& program = rig.playing();
    // Ten passes of 1/60 second are about 0.17 seconds, enough for fixed steps to run, so the
    // close arrives while the level is being played.
    for (int i = 0; i < 10; ++i) {
        rig.advance(1.0 / 60.0);
        ASSERT_TRUE(program.pass());
    }
    ASSERT_GT(program.loop()->fixedSteps(), 0u) << "the level was being played";
    rig.scene.replayCues.push_back({});  // a cue of a step not yet recorded
    rig.calls.clear();

    rig.window.push(plat::Event::simple(plat::EventKind::Close));
    rig.advance(1.0 / 60.0);
    EXPECT_FALSE(program.pass()) << "the close ends the loop at once";
    EXPECT_TRUE(rig.scene.replayCues.empty()) << "the recording was finished before the display was restored";
    // The exit code is the same 0 as without a close, but the order is not: after a close the
    // calls begin with the display and end with the replay, while shutdown alone begins with the
    // replay. A change to one way out has to be checked against the other.
    EXPECT_EQ(program.shutdown(), 0);
    // The renderer goes with the window, before it: its context draws on the window.
    EXPECT_EQ(rig.calls, (testing::CallLog{"display restored", "mouse released", "renderer released", "window destroyed",
                                           "replay finished"}));
    EXPECT_FALSE(rig.window.exists());
    EXPECT_FALSE(rig.window.exclusive);
    EXPECT_FALSE(rig.window.captured);
    EXPECT_EQ(logLines(rig).back(), "Closed normally");
    EXPECT_FALSE(rig.pads.started);
}

TEST(ProgramShutdown, TheWholeRunEndsWithTheWindowsQuitCode) {
    ProgramRig rig;
    // Queued before the run begins, so the loop finds the close when it reads its events and run()
    // can return.
    rig.window.push(plat::Event::simple(plat::EventKind::Close));
    EXPECT_EQ(rig.program().run(), 0);
    EXPECT_TRUE(rig.boxes.empty());
    EXPECT_EQ(logLines(rig).back(), "Closed normally");
}

}  // namespace
}  // namespace morvath::app
