/*
 * Checks how recordings left behind by runs that ended mid-write are recovered: which names count
 * as the recorder's, which leftovers are cut, kept, removed or ignored, and when the recorder
 * itself looks for them. The fixture records one real replay, keeps its bytes, and plants whole or
 * damaged copies under chosen process ids in the rig's replays folder. Recovery asks the rig which
 * processes run and reports to the rig's log, so a test sets the running ids first and reads the
 * folder and the log afterwards.
 */
#include "coop/replays/unfinished_replays.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "coop/replays/replay_rig.h"
#include "scene/replay_file.h"

namespace morvath::coop {
namespace {

using fixtures::Bytes;
using replay_rig::ReplayRig;
using replay_rig::framesOf;

TEST(UnfinishedReplays, TheWritersProcessIsReadFromTheRecordersOwnNames) {
    // The id is the run of digits between the timestamp's last dash and the underscore. It must
    // fit 32 bits, so 4294967295 is accepted and 4294967296 is not. No digits, a letter among
    // them, or an underscore where the timestamp has its space make the whole name foreign.
    struct Case {
        const char* name;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"2026-03-14 09-26-53-120-4812_Campaign L111LEV.qxr.tmp", 4812},
        {"2026-03-14 09-26-53-120-4294967295_Colony Hive L121LEV.qxr.tmp", 4294967295u},
        {"2026-03-14 09-26-53-120-4294967296_Campaign L111LEV.qxr.tmp", std::nullopt},
        {"2026-03-14 09-26-53-120-_Campaign L111LEV.qxr.tmp", std::nullopt},
        {"2026-03-14 09-26-53-120-12a_Campaign L111LEV.qxr.tmp", std::nullopt},
        {"2026-03-14_09-26-53-120-4812_Campaign L111LEV.qxr.tmp", std::nullopt},
        {"my run_4812.qxr.tmp", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(replayNameProcessId(c.name), c.id) << c.name;
}

class UnfinishedReplaysFolder : public ::testing::Test {
protected:
    // Recording also leaves a finished replay in the folder, which is why tests that list the
    // folder or its log empty it first.
    UnfinishedReplaysFolder() { whole = fileBytes(rig.record(3)); }

    static Bytes fileBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path put(const std::string& name, const Bytes& bytes) {
        return rig.root.write(std::filesystem::path("profile") / "replays" / name, bytes);
    }
    UnfinishedReplays recover() {
        // Liveness is answered from the rig's list and not from the system, so a test decides
        // which ids are still in use.
        return recoverUnfinishedReplays(rig.replays(), replay_rig::kProcessId,
                                        [this](std::uint32_t id) { return rig.running.contains(id); },
                                        [this](std::string_view line) { rig.log.emplace_back(line); });
    }
    static std::string named(std::uint32_t process, const std::string& rest = "_Campaign L111LEV.qxr.tmp") {
        return "2026-03-14 09-26-53-120-" + std::to_string(process) + rest;
    }

    ReplayRig rig;
    Bytes whole;  // a complete recording: a header and three steps
};

TEST_F(UnfinishedReplaysFolder, ACrashedRunsRecordingIsCutToItsWholeFramesAndKept) {
    for (const std::string& kept : rig.replayFiles()) std::filesystem::remove(rig.replays() / kept);
    Bytes partial = whole;
    // Header and three steps make four frames; losing five bytes breaks only the last one, so
    // three remain.
    partial.resize(partial.size() - 5);  // the last frame was being written
    put(named(77), partial);
    // 77 is not among the running ids, so its writer counts as gone.
    rig.running = {78};
    const UnfinishedReplays result = recover();
    EXPECT_EQ(result.recovered, 1u);
    const std::string kept = "2026-03-14 09-26-53-120-77_Campaign L111LEV.qxr";
    ASSERT_EQ(rig.replayFiles(), std::vector<std::string>{kept});
    EXPECT_EQ(framesOf(rig.replays() / kept).size(), 3u) << "the header and the two whole steps";
    EXPECT_TRUE(isPlausibleReplay(rig.replays() / kept, std::filesystem::file_size(rig.replays() / kept)));
    EXPECT_EQ(rig.log, std::vector<std::string>{"replay recovered from an unfinished run: " + kept});

    replay_rig::PlaybackScene playback(rig);
    playback.player->startReplayPlayback(rig.replays() / kept);
    EXPECT_TRUE(playback.scene->replayPlayingBack) << "the recovered replay plays";
}

TEST_F(UnfinishedReplaysFolder, OnlyTheRecordersOwnLeftoversOfProcessesThatAreGoneAreTouched) {
    for (const std::string& kept : rig.replayFiles()) std::filesystem::remove(rig.replays() / kept);
    const Bytes shortFile(whole.begin(), whole.begin() + 40);  // the magic and part of the header
    put(named(10), shortFile);                                  // gone, too short: removed
    put(named(11), whole);                                      // still running: left alone
    put(named(replay_rig::kProcessId), whole);                  // this program's id, before it records: a namesake's
    put("my own notes.qxr.tmp", shortFile);                     // not the recorder's name
    put(named(12, "_Campaign L111LEV.qxr"), whole);             // finished already
    // These twelve bytes do not begin as a replay does, so there is nothing to keep: this is the
    // second removal, beside process 10's short file.
    put(named(13), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'p', 'l', 'a', 'y'});
    rig.running = {11};

    const UnfinishedReplays result = recover();
    EXPECT_EQ(result.recovered, 1u);
    EXPECT_EQ(result.removed, 2u);
    // The recovered file has lost its .tmp ending, while the running process's file and the
    // foreign name keep theirs.
    EXPECT_EQ(rig.replayFiles(), (std::vector<std::string>{named(11), named(12, "_Campaign L111LEV.qxr"),
                                                            named(replay_rig::kProcessId, "_Campaign L111LEV.qxr"),
                                                            "my own notes.qxr.tmp"}));
}

TEST_F(UnfinishedReplaysFolder, TheRecorderLooksOnceBeforeItsFirstFile) {
    for (const std::string& kept : rig.replayFiles()) std::filesystem::remove(rig.replays() / kept);
    put(named(90), whole);
    const auto run = rig.recordingRun();
    ReplayRecorder recorder(*run->scene, rig.services());
    run->step();
    recorder.recordReplayStep();
    EXPECT_EQ(rig.log, std::vector<std::string>{"replay recovered from an unfinished run: " + named(90, "_Campaign L111LEV.qxr")});
    // This leftover appears after the first look. Finishing and recording again starts another
    // file in the same run, yet 91 must stay untouched under its .tmp name.
    put(named(91), whole);
    recorder.finishRecording();
    run->step();
    recorder.recordReplayStep();
    EXPECT_EQ(rig.log.size(), 1u) << "not again in the same run";
    EXPECT_TRUE(std::filesystem::exists(rig.replays() / named(91)));
}

}  // namespace
}  // namespace morvath::coop
