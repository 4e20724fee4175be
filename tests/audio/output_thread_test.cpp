/*
 * Runs the engine's output thread against a scripted device, and once through SDL2, and checks
 * what reached the device, the session log and the JSON status file. LoggedRun supplies the log
 * and builds the engine, while the device's record is shared with the test and can still be read
 * once the engine has destroyed the device. The order matters: the mixer is set up before start(),
 * and resetting the engine joins the thread, so the final status and record are read after that.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "audio/kelvarin_audio.h"
#include "fixtures/sound_builder.h"
#include "fixtures/temp_root.h"
#include "platform/audio/scripted_audio_device.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/diagnostics/session_log.h"

// SDL keeps a small block for each thread that calls into it and frees it only for threads SDL
// started itself; the output thread is ours, so that block outlives it. Not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2"; }

namespace morvath {
namespace {

namespace fs = std::filesystem;
using plat::AudioDeviceScript;
using Call = AudioDeviceScript::Call;

// Binary mode keeps the carriage returns that the log checks look for. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits up to `limit` for `done`; true when it came.
template <typename Done>
bool within(std::chrono::milliseconds limit, Done done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it runs at least once, and one that came
    // true during the last sleep still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A run's session log in a temporary root, with fixed clocks, that the engine reports into.
struct LoggedRun {
    // The log is given pointers to the clocks and the identity, so it is declared after them and
    // destroyed first.
    fixtures::TempRoot root;
    plat::FixedWallClock wallClock{plat::LocalTime{2026, 1, 2, 3, 4, 5, 678}, 1767323045ll * 1000000000};
    plat::ManualClock ticks;
    plat::FixedIdentity identity{"/home/alice", "alice"};
    plat::SessionLog log{plat::SessionLogServices{&wallClock, &ticks, &identity, [] { return plat::SystemFacts{}; },
                                                  /*installCrashHandlers=*/false}};

    LoggedRun() { log.openSessionLog(root.path(), "kelvarin"); }
    fs::path statusFile() const { return root.path() / "decompilation" / "reports" / "audio_device_status.json"; }
    std::string sessionText() const { return readFile(log.sessionFolder() / "session.log"); }

    // An engine on a scripted device, reporting here, with its status file under the root.
    std::unique_ptr<KelvarinAudio> engine(AudioDeviceScript script,
                                          std::shared_ptr<const plat::AudioDeviceRecord>& device) {
        auto owned = std::make_unique<plat::ScriptedAudioDevice>(std::move(script));
        // The record is taken while the device is still held here; the next line hands the device
        // to the engine.
        device = owned->record();
        auto audio = std::make_unique<KelvarinAudio>(std::move(owned));
        // The mixer points at this run's log, so the engine has to be gone before the LoggedRun
        // is.
        audio->mixer->errorLog = &log;
        audio->mixer->statusPath = statusFile();
        return audio;
    }
};

TEST(OutputThread, AQueueLargerThanTheBufferEndsTheStreamWithAnUnexpectedError) {
    LoggedRun run;
    std::shared_ptr<const plat::AudioDeviceRecord> device;
    // The prefill of 882 frames is the first buffer. A queue of 0 counts as empty and takes 882
    // more, a queue of 200 takes 682, and 883 queued in an 882-frame buffer would make the free
    // room negative, so the stream ends there with three buffers submitted.
    auto audio = run.engine({.bufferFrames = 882, .queued = {0, 200, 883}}, device);
    ASSERT_TRUE(audio->start());
    ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return !audio->isRunning(); }));
    EXPECT_FALSE(audio->start()) << "a failed stream is not restarted";
    audio.reset();  // joins the thread, which stops and closes the device after reporting
    EXPECT_TRUE(device->stopped());
    EXPECT_TRUE(device->closed());

    EXPECT_NE(run.sessionText().find("  ERROR: audio device error 0x8000FFFF\r\n"), std::string::npos)
        << run.sessionText();
    // The status keeps the code as a signed 32-bit number: 0x8000FFFF in the log is -2147418113
    // here.
    EXPECT_EQ(readFile(run.statusFile()),
              "{\n"
              "  \"backend\": \"scripted\",\n"
              "  \"sample_rate\": 44100,\n"
              "  \"endpoint_buffer_frames\": 882,\n"
              "  \"submitted_buffers\": 3,\n"
              "  \"empty_buffer_observations\": 1,\n"
              "  \"last_hresult\": -2147418113\n"
              "}\n");
}

TEST(OutputThread, StartReportsFalseWhenTheDeviceFailsBeforeStreaming) {
    // Each case fails one step on the way to streaming. The log line carries the device's own
    // words when it gives some, and otherwise the code in hex.
    struct Case {
        Call failAt;
        std::int32_t code;
        const char* words;  // the device's own account of the failure
        const char* line;
    } cases[] = {
        {Call::Open, plat::kAudioDeviceFailed, "cannot open the default output: No such device",
         "audio device error: cannot open the default output: No such device"},
        {Call::Open, plat::kAudioDeviceFailed, "", "audio device error 0x80004005"},
        {Call::GetBuffer, static_cast<std::int32_t>(0x88890004u), "", "audio device error 0x88890004"},
        {Call::ReleaseBuffer, plat::kAudioDeviceFailed, "cannot queue sound: Audio device is closed",
         "audio device error: cannot queue sound: Audio device is closed"},
        {Call::Start, static_cast<std::int32_t>(0x8889000Au), "", "audio device error 0x8889000A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LoggedRun run;
        // An earlier run's report is replaced at the start, whatever becomes of the device.
        std::filesystem::create_directories(run.statusFile().parent_path());
        // The temporary stream closes at the end of this statement, so the old report is on disk
        // before the engine starts.
        std::ofstream(run.statusFile()) << "an earlier run's report";
        std::shared_ptr<const plat::AudioDeviceRecord> device;
        auto audio = run.engine(
            {.bufferFrames = 882, .queued = {}, .failAt = c.failAt, .failCode = c.code, .failText = c.words}, device);
        EXPECT_FALSE(audio->start());
        // This is read while the engine still exists, so the report has to be written by the time
        // start() returns false.
        EXPECT_NE(readFile(run.statusFile()).find("\"last_hresult\": " + std::to_string(c.code) + "\n"),
                  std::string::npos)
            << readFile(run.statusFile());
        EXPECT_FALSE(audio->isRunning());
        EXPECT_FALSE(audio->start()) << "not retried";
        audio.reset();
        EXPECT_FALSE(device->started());
        EXPECT_FALSE(device->stopped()) << "never started, so never stopped";
        // A device that failed to open is closed all the same.
        EXPECT_TRUE(device->closed());
        EXPECT_NE(run.sessionText().find(std::string("ERROR: ") + c.line + "\r\n"), std::string::npos)
            << run.sessionText();
    }
}

TEST(OutputThread, StreamsTheMixFillingExactlyTheFreeRoom) {
    LoggedRun run;
    std::shared_ptr<const plat::AudioDeviceRecord> device;
    // 100 frames go in as the prefill, then 60 beside the 40 queued, none into the full buffer and
    // 100 into the empty one. The full buffer adds no submission, which leaves three.
    auto audio = run.engine({.bufferFrames = 100, .queued = {40, 100, 0}}, device);
    audio->mixer->slots.assign(AudioMixer::kSlotCount, nullptr);
    audio->mixer->slots[5] = fixtures::constantSound(32767, 44100);
    // A voice placed before the start plays from the prefill on.
    audio->mixer->voices.push_back(MixerVoice{.sound = audio->mixer->slots[5], .volume = 0.24f, .looping = true});
    ASSERT_TRUE(audio->start());
    EXPECT_TRUE(audio->isRunning());
    EXPECT_TRUE(device->started());
    // By the fifth query the thread has finished the writes that answer the three scripted ones.
    ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return device->queueQueries() >= 5; }));
    audio.reset();

    const auto submitted = device->submitted();
    EXPECT_EQ(submitted.size(), (100u + 60u + 100u) * 2) << "prefill, then the free room at each wake";
    EXPECT_TRUE(std::all_of(submitted.begin(), submitted.end(), [](std::int16_t s) { return s == 7064; }));
    EXPECT_TRUE(device->stopped());
    EXPECT_TRUE(device->closed());
    const std::string status = readFile(run.statusFile());
    EXPECT_NE(status.find("\"submitted_buffers\": 3,"), std::string::npos) << status;
    EXPECT_NE(status.find("\"empty_buffer_observations\": 1,"), std::string::npos) << status;
    EXPECT_NE(status.find("\"last_hresult\": 0\n"), std::string::npos) << status;
    EXPECT_EQ(run.sessionText().find("ERROR"), std::string::npos);
}

// The real device path through SDL2; the dummy driver stands in for a sound card.
TEST(OutputThread, StreamsToSdlsDummyDriverAndStopsCleanly) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    LoggedRun run;
    auto audio = std::make_unique<KelvarinAudio>(plat::makeSdlAudioDevice());
    audio->mixer->errorLog = &run.log;
    audio->mixer->statusPath = run.statusFile();
    ASSERT_TRUE(audio->start());
    EXPECT_TRUE(audio->isRunning());
    EXPECT_TRUE(audio->start()) << "already running";
    // start() returns after the prefill, so at least one buffer is counted already. The counter is
    // read atomically because the output thread goes on adding to it.
    const std::uint32_t prefilled = audio->mixer->submittedBuffers.load();
    EXPECT_GE(prefilled, 1u);
    EXPECT_TRUE(within(std::chrono::milliseconds(100), [&] { return audio->mixer->submittedBuffers.load() > prefilled; }));
    audio.reset();

    const std::string status = readFile(run.statusFile());
    // The driver name in the backend shows that the environment setting took effect.
    EXPECT_NE(status.find("\"backend\": \"SDL2 queue (dummy)\","), std::string::npos) << status;
    EXPECT_NE(status.find("\"last_hresult\": 0\n"), std::string::npos) << status;
    EXPECT_EQ(run.sessionText().find("ERROR"), std::string::npos);
}

}  // namespace
}  // namespace morvath
