#pragma once
// The session log: one folder per run under <root>/logs holding session.log (a header, then one
// time-stamped line per event, each on disk before the call returns), the had-errors marker,
// crash reports and copies of the renderer, movie and runtime error logs. It also keeps the last
// 24 lines and the run's state text in memory for the crash report.
//
// The run's log is process-wide: opened once by the program's start-up, never closed before the
// process ends; every function does nothing until it has opened, so self-check runs, which never
// open it, log nothing. Tests make their own `SessionLog` with injected clocks and identity.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/system/append_file.h"
#include "platform/system/clock.h"
#include "platform/system/identity.h"
#include "platform/system/local_time.h"
#include "platform/diagnostics/privacy_filter.h"
#include "platform/system/system_facts.h"

namespace morvath::plat {

struct SessionLogServices {
    const WallClock* wallClock = nullptr;
    const MillisecondClock* tickClock = nullptr;  // the state lines' 30 s repeat
    const Identity* identity = nullptr;
    std::function<SystemFacts()> systemFacts;
    // Opening installs the crash handlers for this log; logs made by tests for their lines
    // leave them out.
    bool installCrashHandlers = true;
};

// The host's clocks, identity and system facts.
SessionLogServices hostSessionLogServices();

class SessionLog {
public:
    static constexpr std::size_t kRingSlots = 24;
    static constexpr std::size_t kRingSlotBytes = 512;    // a slot keeps at most 511 bytes
    static constexpr std::size_t kGameStateBytes = 1024;  // the state text keeps at most 1023
    static constexpr unsigned kMaxFolderNumber = 99;      // "<stamp>_2" .. "<stamp>_99"
    static constexpr std::size_t kKeptCleanFolders = 30;
    static constexpr std::uint64_t kStateRepeatMs = 30000;
    static constexpr std::string_view kReportLogNames[3] = {"gpu-backend.log", "movie-playback.log",
                                                            "runtime-errors.log"};

    explicit SessionLog(SessionLogServices services);
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Makes this run's folder and session.log, writes the header and prunes old folders. Any
    // failure leaves the log off for good; a second call does nothing.
    void openSessionLog(const std::filesystem::path& root, std::string_view commandLine);
    // "hh:mm:ss.mmm" + two blanks + text, kept in the ring and written with CRLF.
    void logSessionLine(std::string_view text);
    // "Now: <state>" when the state changes; "State: <state> | <detail>" when it stays the same
    // for 30 s. Main thread only.
    void logSessionState(std::string_view detail, std::string_view state);
    // "ERROR: <text>"; the first one of the run also creates the had-errors marker. Any thread.
    void logSessionError(std::string_view text);
    // "Closed normally" for 0, else "Closed with an error (exit code N)"; then copies the report
    // logs. The log stays open.
    void closeSessionLog(std::uint32_t exitCode);
    // Copies each report log written since the run began, through the privacy filter.
    void copyReportLogs();
    // Keeps at most 30 clean folders of earlier runs; folders with crash.txt or had-errors stay.
    void pruneSessionFolders();
    // The one way text reaches session.log and crash.txt: filtered, written in one piece and
    // flushed. Nothing for an invalid descriptor.
    void writeScrubbed(int fd, std::string_view text) const;

    bool enabled() const { return enabled_.load(std::memory_order_acquire); }
    bool hadErrors() const { return hadErrors_.load(); }
    const std::filesystem::path& sessionFolder() const { return sessionFolder_; }
    std::uint32_t lineCount() const { return lineCount_; }
    std::string_view ringSlot(std::size_t slot) const { return ring_[slot].data(); }
    std::string_view gameState() const { return gameState_.data(); }

    // For the crash report, which must neither lock nor allocate.
    std::atomic<bool>& crashWritten() { return crashWritten_; }
    int logDescriptor() const { return file_.descriptor(); }
    const char* crashReportPath() const { return crashReportPath_.c_str(); }
    std::string_view systemBlock() const { return systemBlock_; }
    const PrivacyFilter& privacyFilter() const { return filter_; }
    const WallClock& wallClock() const { return *services_.wallClock; }
    void writeScrubbedInSignal(int fd, std::string_view text, std::span<char> work1,
                               std::span<char> work2) const noexcept;
    void copyReportLogsInSignal(std::span<char> readBuffer, std::span<char> work1,
                                std::span<char> work2) const noexcept;

private:
    struct ReportLogPaths {
        std::string source, copy, partial;
    };
    bool createSessionFolder(const std::string& stamp);
    bool reportLogIsNew(const ReportLogPaths& paths) const;

    SessionLogServices services_;
    std::filesystem::path root_;
    std::filesystem::path sessionFolder_;
    AppendFile file_;
    mutable std::recursive_mutex lock_;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> hadErrors_{false};
    std::atomic<bool> crashWritten_{false};
    std::array<char, kGameStateBytes> gameState_{};
    std::array<std::array<char, kRingSlotBytes>, kRingSlots> ring_{};
    std::uint32_t lineCount_ = 0;
    PrivacyFilter filter_;
    UtcNanoseconds startTime_ = 0;
    std::string lastState_;
    std::uint64_t lastStateTickMs_ = 0;
    // Worked out when the log opens, so the crash path has them ready.
    std::string systemBlock_;
    std::string crashReportPath_;
    std::array<ReportLogPaths, 3> reportLogs_;
};

// "%02u:%02u:%02u.%03u": hour, minute, second, millisecond. Writes 12 bytes plus a NUL.
void formatClockTime(const LocalTime& time, char (&out)[16]) noexcept;

// The run's one log, made with the host's services on first use and never destroyed.
SessionLog& processSessionLog();

// The process-wide operations, as the rest of the program calls them.
void openSessionLog(const std::filesystem::path& root, std::string_view commandLine);
void logSessionLine(std::string_view text);
void logSessionState(std::string_view detail, std::string_view state);
void logSessionError(std::string_view text);
void closeSessionLog(std::uint32_t exitCode);
void copyReportLogs();
bool sessionLogEnabled();

}  // namespace morvath::plat
