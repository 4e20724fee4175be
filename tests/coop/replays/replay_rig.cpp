/*
 * Supplies the replay tests with an installation on disk, services whose answers a test can
 * change, and ways to split a replay into frames or build one from them. A rig fills its temporary
 * root first; runs and playback scenes are then created on that root and share its profile folder,
 * so a recording made by one can be played by another. Editing a replay goes from framesOf through
 * stepsOf to stepFrames and writeReplay, with the caller putting the header frame back in front.
 */
#include "coop/replays/replay_rig.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "coop/codec/state_delta.h"
#include "coop/codec/world_records.h"
#include "coop/replays/replay_player.h"
#include "fixtures/arena_folder.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/replay_bytes.h"
#include "fixtures/yard_recording.h"

namespace morvath::coop::replay_rig {

ReplayRig::ReplayRig() { fixtures::writeReplayYard(root); }

// The callbacks hold a pointer to the rig and read its fields when called. A test can thus change
// freeSpace or running after a recorder was built, but the rig must outlive whoever holds the
// services.
ReplayServices ReplayRig::services() {
    ReplayServices s;
    s.wallClock = clock;
    s.processId = kProcessId;
    s.processRunning = [this](std::uint32_t id) { return running.contains(id); };
    s.freeSpace = [this](const std::filesystem::path&) { return freeSpace; };
    s.logError = [this](std::string_view text) { log.emplace_back(text); };
    s.setUpSurvivalArena = [this] {
        calls.push_back("setUpSurvivalArena");
        return arenaSetUp;
    };
    return s;
}

void ReplayRig::writeArena(const std::string& folder, const std::string& code) const {
    const std::filesystem::path level = fixtures::gameLevelPath(root, code);
    std::filesystem::remove_all(root.path() / "GameData" / folder);  // the installation's own arena goes
    const std::filesystem::path arena = fixtures::writeArenaFolder(
        root, std::filesystem::path("GameData") / folder, "size=12,12\nstart=2,2\ndoor=5,1,0,1,5:2\n", {});
    // Overwrites, so the arena ends up with the installed level's map even if writeArenaFolder
    // already put a file of that name there.
    std::filesystem::copy_file(level, arena / level.filename(), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(level.parent_path() / (code + "GFX.BIN"), arena / (code + "GFX.BIN"),
                               std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> ReplayRig::replayFiles() const {
    std::vector<std::string> names;
    // With the error code overload a missing folder yields an empty list instead of an exception,
    // which tests rely on when nothing was recorded.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(replays(), error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, and callers compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<fixtures::ScriptedRun> ReplayRig::recordingRun(const std::string& level) {
    auto run = std::make_unique<fixtures::ScriptedRun>(root, level);
    run->scene->menu.userRoot = root.path() / "profile";
    run->scene->replayRecording = true;
    return run;
}

std::filesystem::path ReplayRig::record(std::uint32_t steps, const std::string& level) {
    fixtures::ScriptedRun run(root, level);
    return fixtures::recordScriptedRun(run, root.path() / "profile", steps, services());
}

// The scene reference binds to started.scene before this body runs, so the player can be built on
// a loaded scene.
PlaybackScene::PlaybackScene(ReplayRig& rig) : started(rig.root) {
    scene->menu.userRoot = rig.root.path() / "profile";
    scene->menu.menuOpen = true;
    player = std::make_unique<ReplayPlayer>(*scene, rig.services());
}

std::vector<Bytes> framesOf(const std::filesystem::path& replay) {
    std::ifstream in(replay, std::ios::binary);
    return fixtures::replayFramesOf(Bytes{std::istreambuf_iterator<char>(in), {}});
}

void writeReplay(const std::filesystem::path& replay, const std::vector<Bytes>& frames) {
    fixtures::ByteWriter out;
    out.text(ReplayFile::kMagic);
    for (const Bytes& frame : frames) fixtures::replayFrame(out, frame);
    std::filesystem::create_directories(replay.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be opened at once.
    std::ofstream(replay, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(out.view().data()), static_cast<std::streamsize>(out.size()));
}

std::vector<StepParts> stepsOf(const std::vector<Bytes>& frames, const Scene& scene) {
    const ReplayCatalogue catalogue{scene.doors.doors.size(), scene.logic.lifts.size(),
                                    [&](std::uint32_t) { return scene.levelLights.lights.size(); }};
    std::vector<StepParts> steps;
    // Carried from frame to frame, because each delta changes the image left by the one before.
    // Frames must therefore be taken in order, starting at 1 to pass over the header.
    std::vector<std::uint8_t> image;
    for (std::size_t f = 1; f < frames.size(); ++f) {
        StepParts& parts = steps.emplace_back();
        CoopPacketReader reader(frames[f]);
        readReplayStep(reader, catalogue, parts.step);
        applyStateDelta(reader, image, original::kMappedImageSize);
        // Bytes left over after the delta mean the fields were read against the wrong layout or
        // the frame is damaged.
        reader.requireEnd();
        parts.image = image;
    }
    return steps;
}

std::vector<Bytes> stepFrames(const std::vector<StepParts>& steps) {
    std::vector<Bytes> frames;
    // Empty for the first step, so there is no earlier image to build on. The loop never assigns
    // it and relies on encodeStateDelta to leave the image just encoded here for the next step.
    std::vector<std::uint8_t> baseline;
    for (const StepParts& parts : steps) {
        CoopPacket packet;
        writeReplayStep(packet, parts.step);
        encodeStateDelta(packet, parts.image, baseline);
        frames.push_back(std::move(packet));
    }
    return frames;
}

Bytes playerBytes(const original::WorldPlayerState& state) {
    // The buffer is sized up front because the record writes through a bare pointer. Tests compare
    // these bytes, so two states are equal when their stored form is.
    Bytes bytes(PlayerStateRecord::kSize);
    PlayerStateRecord{state}.write(bytes.data());
    return bytes;
}

}  // namespace morvath::coop::replay_rig
