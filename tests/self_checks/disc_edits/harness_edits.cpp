// Disc edits for the program's built-in diagnostics.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "coop/replays/replay_recorder.h"
#include "disc_edit.h"
#include "fixtures/level_builder.h"
#include "fixtures/replay_bytes.h"
#include "fixtures/service_doubles.h"
#include "frontend/menu_init.h"

namespace morvath::self_checks {
namespace {

// Missing parent folders are made first, because std::ofstream creates none. The single check
// after the write also catches a failed open, since a stream that did not open stays in its failed
// state.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

// The level replaced by a walled room whose one face names vertices the level does not have:
// nothing of it can be drawn.
void facelessLevel(const std::filesystem::path& root, std::span<const std::string> arguments) {
    if (arguments.size() != 1) throw std::invalid_argument("one level code");
    fixtures::LevelBuilder level;
    level.grid({"#####", "#...#", "#...#", "#...#", "#####"}).start(2, 2, 0);
    for (const std::int16_t corner : {0, 1, 2, 3}) {
        // Bit 0 of the corner picks x and bit 1 picks z, so corners 0 to 3 land at (0, 0), (512,
        // 0), (0, 512) and (512, 512), all at height 0.
        level.vertex({static_cast<std::int16_t>(512 * (corner & 1)), 0, static_cast<std::int16_t>(512 * (corner >> 1))});
    }
    level.face({.v0 = 100, .v1 = 101, .v2 = 102, .v3 = 103}).face({.v0 = 0, .v1 = 1, .v2 = 2});
    writeFile(installedLevelPath(root, arguments[0]), level.levelFile());
}
const DiscEditRegistration kFacelessLevel{{"faceless-level", "<level code>", facelessLevel}};

// A replay of the first level walked forward for <steps> steps, recorded by the game's own
// recorder on this installation and put at <path> (relative to the installation). With "cut",
// only its header and first step are kept.
void recordedReplay(const std::filesystem::path& root, std::span<const std::string> arguments) {
    // The size is tested before arguments[2] is read, so a call with two arguments never indexes
    // past the span.
    if (arguments.size() < 2 || arguments.size() > 3 || (arguments.size() == 3 && arguments[2] != "cut")) {
        throw std::invalid_argument("<steps> <path> [cut]");
    }
    // std::stoul throws on text that does not start with a number; main prints that like any other
    // failure and ends with 1.
    const std::uint32_t steps = static_cast<std::uint32_t>(std::stoul(arguments[0]));
    const std::filesystem::path profile = root / "replay-recording";
    // Clears what a run that threw halfway left behind, since the removal at the end is reached
    // only on success.
    std::filesystem::remove_all(profile);

    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    SceneServices services;
    // The services hold plain pointers to the two doubles, which are declared before the scene and
    // so outlive it.
    services.menuScreens = &menus;
    services.gameModes = &modes;
    Scene scene(ScenePlatform{}, services);
    scene.root = root;
    // Code "111" gives GameData/PS1/CD/SECT11/L111LEV.MAP below the root: the first two characters
    // name the folder, the whole code the file.
    scene.levelPath = installedLevelPath(root, "111");
    initMenu(scene.menu, root, profile);
    scene.load(false);
    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
    scene.mission.briefShowing = 0;
    scene.replayRecording = true;

    coop::ReplayServices replayServices;
    // Fixed answers, no other process running and 2^40 bytes free, keep the recording independent
    // of the machine it runs on.
    replayServices.processRunning = [](std::uint32_t) { return false; };
    replayServices.freeSpace = [](const std::filesystem::path&) { return std::uint64_t{1} << 40; };
    std::filesystem::path kept;
    {
        coop::ReplayRecorder recorder(scene, replayServices);
        for (std::uint32_t step = 0; step < steps; ++step) {
            // The recorder runs last in each round, so a recorded step follows both the movement
            // and the rules of that step.
            scene.tick(1, 0, false);
            scene.tickRules();
            recorder.recordReplayStep();
        }
        // The path is copied while the recorder is still at work; the file itself is looked at
        // only after recording has finished and the recorder is destroyed.
        kept = scene.replayFile.finalPath;
        recorder.finishRecording();
    }
    if (kept.empty() || !std::filesystem::is_regular_file(kept)) throw std::runtime_error("no replay was kept");
    std::vector<std::uint8_t> bytes = readFile(kept);
    if (arguments.size() == 3) {
        // Frame 0 is the header and frame 1 the first step, so a cut needs at least two frames.
        const std::vector<fixtures::Bytes> frames = fixtures::replayFramesOf(bytes);
        if (frames.size() < 2) throw std::runtime_error("the replay holds no step");
        bytes = fixtures::replayFileBytes({frames[0], frames[1]});
    }
    writeFile(root / arguments[1], bytes);
    // The replay is already in memory and written to its destination, so the temporary profile can
    // go.
    std::filesystem::remove_all(profile);
}
const DiscEditRegistration kRecordedReplay{{"recorded-replay", "<steps> <path> [cut]", recordedReplay}};

}  // namespace
}  // namespace morvath::self_checks
