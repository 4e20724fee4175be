// Lines per second through logSessionLine, each one written and flushed to the disk (fdatasync)
// before the call returns, as the session log requires. The log lies in a temporary folder:
// point TMPDIR at the disk the game would log to, since a memory filesystem makes the flush free.
// The label names the filesystem type the log was on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <sys/vfs.h>

#include "fixtures/temp_root.h"
#include "platform/diagnostics/session_log.h"

namespace {

using morvath::plat::SessionLog;

std::string filesystemOf(const std::filesystem::path& path) {
    struct statfs info{};
    if (::statfs(path.c_str(), &info) != 0) return "unknown filesystem";
    switch (info.f_type) {
        case 0x01021994: return "tmpfs (flush costs nothing)";
        case 0xEF53: return "ext4";
        case 0x9123683E: return "btrfs";
        case 0x58465342: return "xfs";
        case 0x794C7630: return "overlayfs";
        default: break;
    }
    char other[48];
    std::snprintf(other, sizeof other, "filesystem type 0x%lX", static_cast<unsigned long>(info.f_type));
    return other;
}

// One log for the whole program, so that the threaded runs share its lock as the game's
// threads do. It uses the host's clocks, identity and system facts, without crash handlers.
struct BenchLog {
    morvath::fixtures::TempRoot root;
    std::unique_ptr<SessionLog> log;
    BenchLog() {
        auto services = morvath::plat::hostSessionLogServices();
        services.installCrashHandlers = false;
        log = std::make_unique<SessionLog>(services);
        log->openSessionLog(root.path(), "session_log_bench");
    }
};

BenchLog& benchLog() {
    static BenchLog instance;
    return instance;
}

void logSessionLineFlushed(benchmark::State& state) {
    SessionLog& log = *benchLog().log;
    if (!log.enabled()) {
        state.SkipWithError("the session log did not open");
        return;
    }
    const std::string text = "WARNING (shown to player): Missing enemy asset: GameData/PS1/CD/NME/GRUNT.BND";
    for (auto _ : state) log.logSessionLine(text);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(filesystemOf(benchLog().root.path()));
}
BENCHMARK(logSessionLineFlushed)->UseRealTime();
BENCHMARK(logSessionLineFlushed)->Threads(4)->UseRealTime();

}  // namespace
