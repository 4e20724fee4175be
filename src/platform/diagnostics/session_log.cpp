/*
 * Keeps a text record of one run on disk, with the newest lines and state text also held in
 * memory. openSessionLog makes the run's folder, sets up the filter, paths and system text, and
 * then turns the log on; until then logging, copying and pruning return at once. Lines, states and
 * errors all pass through logSessionLine, which stamps the text under one lock, stores it in the
 * ring and sends it through the filter to the file. The ordinary and the signal path share one
 * routine for copying report logs.
 */
#include "platform/diagnostics/session_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/diagnostics/crash_handlers.h"
#include "platform/video/display_facts.h"
#include "platform/system/program_version.h"
#include "platform/diagnostics/scrubbed_copy.h"

namespace morvath::plat {
namespace {

constexpr std::string_view kInitialGameState = "Starting up";
// Report logs are copied in pieces of this size; a piece is cut after its last line end.
constexpr std::size_t kCopyPieceBytes = 16 * 1024;

// Copies text into a fixed NUL-terminated slot, cut to the slot's size less one.
template <std::size_t N>
void keepCut(std::array<char, N>& slot, std::string_view text) {
    // At most N - 1 bytes are copied, so the NUL always has room: a 600-byte line in a 512-byte
    // slot keeps its first 511 bytes. The cut counts bytes and may fall inside a multi-byte
    // character.
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(slot.data(), text.data(), n);
    slot[n] = '\0';
}

// Fills the digits from the last to the first, so short values get leading zeros (7 in two digits
// gives "07"). No NUL is written and nothing is allocated.
void putDigits(char* out, unsigned value, int digits) noexcept {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

// The remainders hold each number to its width, so even an out-of-range time fills exactly 12
// characters and the NUL lands at index 12.
void formatClockTime(const LocalTime& time, char (&out)[16]) noexcept {
    putDigits(out, time.hour % 100, 2);
    out[2] = ':';
    putDigits(out + 3, time.minute % 100, 2);
    out[5] = ':';
    putDigits(out + 6, time.second % 100, 2);
    out[8] = '.';
    putDigits(out + 9, time.millisecond % 1000, 3);
    out[12] = '\0';
}

SessionLogServices hostSessionLogServices() {
    // The services hold bare pointers to these objects, so they are function statics and not
    // locals that would end with this call.
    static const HostWallClock wallClock;
    static const SteadyMillisecondClock tickClock;
    static const HostIdentity identity;
    SessionLogServices services;
    services.wallClock = &wallClock;
    services.tickClock = &tickClock;
    services.identity = &identity;
    // Called only when a log opens, so the display facts are those of that moment and not of the
    // log's construction.
    services.systemFacts = [] {
        SystemFacts facts = hostSystemFacts();
        addDisplayFacts(facts);
        return facts;
    };
    return services;
}

SessionLog::SessionLog(SessionLogServices services) : services_(std::move(services)) {
    keepCut(gameState_, kInitialGameState);
}

// openSessionLog may have handed this log to the crash handlers, so they must let go of it while
// its members still exist.
SessionLog::~SessionLog() { forgetCrashLog(*this); }

bool SessionLog::createSessionFolder(const std::string& stamp) {
    const std::filesystem::path logs = root_ / "logs";
    for (unsigned number = 1; number <= kMaxFolderNumber; ++number) {
        const std::string name = number == 1 ? stamp : stamp + "_" + std::to_string(number);
        const std::filesystem::path folder = logs / name;
        // mkdir makes the folder and claims the name in one step. EEXIST means that another run
        // has it, so the next number is tried: <stamp>, then <stamp>_2, up to <stamp>_99. Other
        // errors would recur for each name and end the search.
        if (::mkdir(folder.c_str(), 0755) == 0) {
            sessionFolder_ = folder;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void SessionLog::openSessionLog(const std::filesystem::path& root, std::string_view commandLine) {
    std::lock_guard guard(lock_);
    if (enabled()) return;
    root_ = root;
    const std::optional<std::string> profile = services_.identity->profileFolder();
    const std::optional<std::string> user = services_.identity->userName();
    // The filter must be in place before the header is written, because the command line and
    // system text can hold the user's name or profile path.
    filter_ = PrivacyFilter(profile.value_or(""), user.value_or(""));

    const LocalTime now = services_.wallClock->localTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u_%02u-%02u-%02u", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    // reportLogIsNew compares the report logs' write times with this moment, so it is taken before
    // the slower set-up work.
    startTime_ = services_.wallClock->utcNow();

    std::error_code ignored;
    // A failure needs no check here: without the logs folder, mkdir in createSessionFolder fails
    // and the log stays off.
    std::filesystem::create_directories(root_ / "logs", ignored);
    if (!createSessionFolder(stamp)) return;
    AppendFile file(sessionFolder_ / "session.log");
    if (!file.isOpen()) return;
    file_ = std::move(file);

    crashReportPath_ = (sessionFolder_ / "crash.txt").string();
    for (std::size_t i = 0; i < reportLogs_.size(); ++i) {
        const std::string_view name = kReportLogNames[i];
        reportLogs_[i].source = (root_ / "decompilation" / "reports" / name).string();
        reportLogs_[i].copy = (sessionFolder_ / name).string();
        reportLogs_[i].partial = reportLogs_[i].copy + ".part";
    }
    systemBlock_ = describeSystem(services_.systemFacts ? services_.systemFacts() : SystemFacts{});
    // The release store pairs with the acquire load in enabled(), so a thread that sees true also
    // sees the paths, filter and file set above. The lock is still held, so lines from other
    // threads wait until the header is written.
    enabled_.store(true, std::memory_order_release);
    if (services_.installCrashHandlers) installCrashHandlers(*this);

    char clock[16];
    formatClockTime(now, clock);
    std::string header;
    header += std::string(kProgramTitle) + " v" + std::string(kProgramVersion) + " - session log\r\n";
    header += "Started: " + std::to_string(now.year) + "-" + std::to_string(now.month) + "-" +
              std::to_string(now.day) + " " + clock + "\r\n";
    header += "Command line: ";
    header += commandLine;
    header += "\r\n";
    header += systemBlock_;
    header += "\r\n";
    writeScrubbed(file_.descriptor(), header);

    pruneSessionFolders();
}

void SessionLog::writeScrubbed(int fd, std::string_view text) const {
    if (fd < 0) return;
    const std::string scrubbed = filter_.scrub(text);
    writeAndFlush(fd, scrubbed.data(), scrubbed.size());
}

// Does the work of writeScrubbed in the caller's two buffers, since building a std::string as that
// method does could allocate.
void SessionLog::writeScrubbedInSignal(int fd, std::string_view text, std::span<char> work1,
                                       std::span<char> work2) const noexcept {
    if (fd < 0) return;
    const std::string_view scrubbed = filter_.scrubInto(text, work1, work2);
    writeAndFlush(fd, scrubbed.data(), scrubbed.size());
}

void SessionLog::logSessionLine(std::string_view text) {
    if (!enabled()) return;
    std::lock_guard guard(lock_);
    char clock[16];
    // The time is read under the lock, so lines reach the file in the order their times were
    // taken.
    formatClockTime(services_.wallClock->localTime(), clock);
    std::string line;
    // The extra 16 bytes are the 12 of the clock, two blanks and the CRLF.
    line.reserve(text.size() + 16);
    line += clock;
    line += "  ";
    line += text;
    // The ring keeps the line without its CRLF. The slot is the count modulo 24, so the 25th line
    // (count 24) replaces the first in slot 0.
    keepCut(ring_[lineCount_ % kRingSlots], line);
    ++lineCount_;
    line += "\r\n";
    writeScrubbed(file_.descriptor(), line);
}

void SessionLog::logSessionState(std::string_view detail, std::string_view state) {
    if (!enabled()) return;
    std::string joined(state);
    joined += " | ";
    joined += detail;
    {
        std::lock_guard guard(lock_);
        // The state text is renewed on every call, even when no line is written, so a crash report
        // can show the newest detail.
        keepCut(gameState_, joined);
    }
    const std::uint64_t now = services_.tickClock->tickMs();
    if (state == lastState_) {
        // A state logged at tick 1000 stays silent at 20000 (19000 ms) and is logged again at
        // 31000. The tick moves on only when a line is written.
        if (now - lastStateTickMs_ < kStateRepeatMs) return;
        logSessionLine("State: " + joined);
    } else {
        logSessionLine("Now: " + std::string(state));
        lastState_ = state;
    }
    lastStateTickMs_ = now;
}

void SessionLog::logSessionError(std::string_view text) {
    if (!enabled()) return;
    // The exchange lets exactly one thread make the marker. It is an empty file whose presence
    // makes pruneSessionFolders keep the folder.
    if (!hadErrors_.exchange(true)) {
        const int marker = ::open((sessionFolder_ / "had-errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (marker >= 0) ::close(marker);
    }
    logSessionLine("ERROR: " + std::string(text));
}

void SessionLog::closeSessionLog(std::uint32_t exitCode) {
    if (!enabled()) return;
    logSessionLine(exitCode == 0 ? std::string("Closed normally")
                                 : "Closed with an error (exit code " + std::to_string(exitCode) + ")");
    copyReportLogs();
}

bool SessionLog::reportLogIsNew(const ReportLogPaths& paths) const {
    const std::optional<UtcNanoseconds> written = lastWriteTime(paths.source.c_str());
    // A log without a write time counts as old, so one that was never made is skipped.
    return written && *written >= startTime_;
}

void SessionLog::copyReportLogs() {
    if (!enabled()) return;
    std::vector<char> readBuffer(kCopyPieceBytes);
    const std::size_t workSize = filter_.maxScrubbedSize(kCopyPieceBytes);
    // One block serves as both work buffers, each half large enough for a full scrubbed piece, so
    // no piece is cut.
    std::vector<char> work(2 * workSize);
    copyReportLogsInSignal(readBuffer, std::span<char>(work.data(), workSize),
                           std::span<char>(work.data() + workSize, workSize));
}

void SessionLog::copyReportLogsInSignal(std::span<char> readBuffer, std::span<char> work1,
                                        std::span<char> work2) const noexcept {
    if (!enabled()) return;
    // The paths were built when the log opened, so none is put together here. A failed copy does
    // not stop the remaining ones.
    for (const ReportLogPaths& paths : reportLogs_) {
        if (!reportLogIsNew(paths)) continue;
        copyScrubbed(paths.source.c_str(), paths.copy.c_str(), paths.partial.c_str(), filter_, readBuffer, work1,
                     work2);
    }
}

void SessionLog::pruneSessionFolders() {
    if (!enabled()) return;
    std::error_code error;
    std::vector<std::filesystem::path> candidates;
    std::filesystem::directory_iterator entries(root_ / "logs", error);
    if (error) return;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) return;  // a listing that fails part-way removes nothing
        const std::filesystem::path& folder = entries->path();
        std::error_code ignored;
        if (!entries->is_directory(ignored) || folder.filename() == sessionFolder_.filename()) continue;
        if (std::filesystem::exists(folder / "crash.txt", ignored) ||
            std::filesystem::exists(folder / "had-errors", ignored))
            continue;
        candidates.push_back(folder);
    }
    // On failure, increment turns the iterator into the end iterator and the loop simply stops.
    // This check is what keeps a partial list from being pruned.
    if (error) return;
    if (candidates.size() <= kKeptCleanFolders) return;
    // Stamps have zero-padded fields from year to second, so name order puts older runs first.
    // With 35 candidates the first 5 go and 30 stay.
    std::sort(candidates.begin(), candidates.end());
    for (std::size_t i = 0; i < candidates.size() - kKeptCleanFolders; ++i) {
        std::error_code ignored;
        std::filesystem::remove_all(candidates[i], ignored);
    }
}

SessionLog& processSessionLog() {
    // Never destroyed: crash handlers and late threads may still write during exit.
    static SessionLog* const log = new SessionLog(hostSessionLogServices());
    return *log;
}

void openSessionLog(const std::filesystem::path& root, std::string_view commandLine) {
    processSessionLog().openSessionLog(root, commandLine);
}
void logSessionLine(std::string_view text) { processSessionLog().logSessionLine(text); }
void logSessionState(std::string_view detail, std::string_view state) {
    processSessionLog().logSessionState(detail, state);
}
void logSessionError(std::string_view text) { processSessionLog().logSessionError(text); }
void closeSessionLog(std::uint32_t exitCode) { processSessionLog().closeSessionLog(exitCode); }
void copyReportLogs() { processSessionLog().copyReportLogs(); }
bool sessionLogEnabled() { return processSessionLog().enabled(); }

}  // namespace morvath::plat
