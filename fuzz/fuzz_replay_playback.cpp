// A replay's step frame as a file brings it, played on a Scene that shows the fixtures' yard as a
// good first step left it (the file lies in memory). The frame is applied, or refused with one of playback's own errors;
// a refused frame leaves the Scene's image, player, doors, lifts and banner as they were.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "coop/replays/replay_player.h"
#include "coop/replays/replay_frames.h"
#include "fixtures/replay_bytes.h"
#include "fixtures/replay_yard.h"
#include "memory_folder.h"
#include "replay_yard_recording.h"

namespace {

using namespace morvath;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kKnownErrors[] = {
    "Invalid replay frame", "Damaged replay frame", "Truncated co-op packet", "Invalid co-op collection",
    "Unexpected co-op packet data", "Invalid replay camera", "Replay door catalogue differs", "Invalid replay door",
    "Replay lift catalogue differs", "Invalid replay lighting bank", "Co-op lighting catalogue differs",
    "Invalid replay pickup messages", "Invalid co-op HUD state", "Invalid co-op object flag",
    "Co-op object catalogue differs", "Invalid co-op pickup message age", "Invalid co-op delta reset",
    "Missing co-op state baseline", "Invalid co-op state delta", "Invalid replay level state",
    "Invalid replay object chain", "Invalid replay projectile vector", "Truncated lighting MAP",
    "PS1 light records exceed MAP0", "Co-op HUD state names a weapon this player does not own",
    "Co-op HUD animation is not in the weapon's tables",
};

struct Stage {
    Stage() {
        fixtures::writeReplayYard(root);
        frames = fuzz::recordYard(root, 2);
        started = std::make_unique<fixtures::StartedScene>(root);
        scene = started->scene.get();
        player = std::make_unique<coop::ReplayPlayer>(*scene, coop::ReplayServices{});
        file = folder.path() / "input.qxr";
        fixtures::ByteWriter out;
        out.text(ReplayFile::kMagic);
        fixtures::replayFrame(out, frames[0]);
        fixtures::replayFrame(out, frames[1]);
        start.assign(out.view().begin(), out.view().end());
        writeFile(frames[2]);
        player->startReplayPlayback(file);
        if (!scene->replayPlayingBack) __builtin_trap();
        lights = scene->levelLights;
        variant = scene->lightingVariants.currentVariant;
    }
    // The replay with `payload` as its second step: the header and the first step are written
    // once, only the input's own frame per input.
    void writeFile(const Bytes& payload) const {
        fixtures::ByteWriter frame;
        fixtures::replayFrame(frame, payload);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(start.data()), static_cast<std::streamsize>(start.size()));
        out.write(reinterpret_cast<const char*>(frame.view().data()), static_cast<std::streamsize>(frame.size()));
    }

    fixtures::TempRoot root;
    fuzz::MemoryFolder folder{"fuzz_replay_playback"};
    std::vector<Bytes> frames;  // the header and two steps
    Bytes start;                // the file's magic, header frame and first step frame
    std::unique_ptr<fixtures::StartedScene> started;
    Scene* scene = nullptr;
    std::unique_ptr<coop::ReplayPlayer> player;
    std::filesystem::path file;
    LevelLights lights;
    std::int32_t variant = 0;
};

Stage& stage() {
    static Stage s;
    return s;
}

// What a refused frame must leave as it was. Taken into storage kept from input to input (no
// 8 MiB allocation per input) and compared in place.
struct Seen {
    void take(const Scene& s) {
        const std::span<const std::uint8_t> bytes = s.mappedGameData.bytes();
        image.assign(bytes.begin(), bytes.end());
        player.resize(sizeof s.player);
        std::memcpy(player.data(), &s.player, sizeof s.player);
        doors.clear();
        for (const KelvarinDoor& door : s.doors.doors) doors.push_back(door.openness);
        lifts.clear();
        for (const LiftRecord& lift : s.logic.lifts) lifts.push_back(lift.height);
        banner = s.banner.text;
    }
    bool holds(const Scene& s) const {
        const std::span<const std::uint8_t> bytes = s.mappedGameData.bytes();
        if (bytes.size() != image.size() || std::memcmp(bytes.data(), image.data(), image.size()) != 0) return false;
        if (std::memcmp(player.data(), &s.player, sizeof s.player) != 0) return false;
        if (s.doors.doors.size() != doors.size() || s.logic.lifts.size() != lifts.size()) return false;
        for (std::size_t i = 0; i < doors.size(); ++i) {
            if (s.doors.doors[i].openness != doors[i]) return false;
        }
        for (std::size_t i = 0; i < lifts.size(); ++i) {
            if (s.logic.lifts[i].height != lifts[i]) return false;
        }
        return s.banner.text == banner;
    }
    Bytes image;
    Bytes player;
    std::vector<float> doors;
    std::vector<std::int32_t> lifts;
    std::wstring banner;
};

bool known(std::string_view error) {
    for (const std::string_view k : kKnownErrors) {
        if (error == k) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Stage& s = stage();
    Scene& scene = *s.scene;
    // A frame that changed the lighting variant takes the level's own lights back.
    scene.levelLights = s.lights;
    scene.lightingVariants.currentVariant = s.variant;
    s.writeFile(Bytes(data, data + size));
    scene.replayFile.open(s.file);
    if (!scene.replayFile.readFrame() || !s.player->playReplayFrame()) __builtin_trap();

    static Seen before;
    before.take(scene);
    try {
        s.player->playReplayFrame();
    } catch (const std::out_of_range&) {
        if (!before.holds(scene)) __builtin_trap();
    } catch (const std::runtime_error& e) {
        if (!known(e.what()) || !before.holds(scene)) __builtin_trap();
    }
    return 0;
}
