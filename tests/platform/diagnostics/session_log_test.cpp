/*
 * Drives the session log against a temporary folder and compares what lands on disk with exact
 * expected text. LogBench supplies clocks that move by hand, a fixed user and fixed system facts,
 * so stamps, folder names and header are known in advance. A test opens a log through the bench,
 * writes lines, errors or states, then reads session.log back while the log object is still alive;
 * some also look at the in-memory ring. The bench must outlive its logs, because they are given
 * pointers into it. The last test uses the free functions and their process-wide log, which no
 * earlier code in the same process may have opened.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "fixtures/temp_root.h"
#include "platform/diagnostics/session_log.h"

namespace morvath::plat {
namespace {

namespace fs = std::filesystem;

// Both constants name the same second, once as local fields and once as UTC: 1767323045 s is
// 2026-01-02 03:04:05. The 678 ms are in the local value alone. Folder names and line stamps are
// checked against the first, file modification times against the second.
constexpr LocalTime kStart{2026, 1, 2, 3, 4, 5, 678};
constexpr UtcNanoseconds kStartUtc = 1767323045ll * 1000000000;

// Binary mode keeps CR and LF as they are stored, which the CRLF checks need. A file that cannot
// be opened reads as an empty string, so a test that cares about existence must ask for it
// separately.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The lines of a CRLF text, without their line ends.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // For "a\r\nb\r\n" begin goes 0, 3, 6 and the lines are "a" and "b"; 6 is the text's size, so
    // nothing is left over. A lone "\n" does not split a line. An unfinished tail is reported
    // below and not returned.
    for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        lines.push_back(text.substr(begin, end - begin));
    EXPECT_EQ(begin, text.size()) << "text ends in a line without CRLF";
    return lines;
}

void setModificationTime(const fs::path& path, UtcNanoseconds when) {
    // The first entry is the access time, the second the modification time. kStartUtc - 1 splits
    // into 1767323044 s and 999999999 ns. The time must not be before 1970, as a negative
    // remainder is no valid nanosecond count.
    timespec times[2] = {{when / 1000000000, when % 1000000000}, {when / 1000000000, when % 1000000000}};
    // A failed ASSERT leaves this helper, not the calling test, which then goes on with the file's
    // old time.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

SystemFacts testFacts() {
    SystemFacts facts;
    facts.os = "Linux 6.1.0 x86_64";
    facts.cpuBrand = "Test CPU";
    facts.logicalCores = 4;
    // 8 << 30 is 8589934592 bytes, which the header shows as "RAM: 8.0 GB". No GPU is set, and the
    // expected header has no GPU line.
    facts.physicalMemoryBytes = 8ull << 30;
    facts.displayWidth = 1280;
    facts.displayHeight = 800;
    return facts;
}

// A temporary root with fixed clocks and a fixed user "alice" at /home/alice.
struct LogBench {
    fixtures::TempRoot root;
    FixedWallClock wallClock{kStart, kStartUtc};
    ManualClock ticks{5000000};
    FixedIdentity identity{"/home/alice", "alice"};

    // The services point into this bench, so it must stay in place and live longer than the logs
    // made from it. Tests declare the bench before the log for that reason: locals are destroyed
    // in reverse order.
    SessionLogServices services() {
        SessionLogServices s;
        s.wallClock = &wallClock;
        s.tickClock = &ticks;
        s.identity = &identity;
        s.systemFacts = testFacts;
        // Crash handlers belong to the whole process, while a test may hold three logs at once, so
        // none are asked for.
        s.installCrashHandlers = false;
        return s;
    }
    // Returns the log whether or not opening worked; a caller that depends on an open log has to
    // check enabled().
    std::unique_ptr<SessionLog> open(std::string_view commandLine = "kelvarin --renderer software") {
        auto log = std::make_unique<SessionLog>(services());
        log->openSessionLog(root.path(), commandLine);
        return log;
    }
    fs::path logs() const { return root.path() / "logs"; }
};

std::string sessionText(const SessionLog& log) { return readFile(log.sessionFolder() / "session.log"); }

// The lines after the header (which ends with an empty line).
std::vector<std::string> bodyLines(const SessionLog& log) {
    // Rereads the whole file on every call, so a result shows the lines written up to then. The
    // first empty line ends the header; without one the result is empty. Calling back() on the
    // result needs at least one logged line.
    std::vector<std::string> lines = crlfLines(sessionText(log));
    const auto blank = std::find(lines.begin(), lines.end(), "");
    return std::vector<std::string>(blank == lines.end() ? lines.end() : blank + 1, lines.end());
}

TEST(SessionLog, RunsOfOneSecondGetNumberedFoldersAndTheHeader) {
    LogBench bench;
    auto first = bench.open();
    // The wall clock stands still, so all three runs ask for the same folder name. The first gets
    // it plain and numbering starts at _2.
    auto second = bench.open();
    auto third = bench.open();
    ASSERT_TRUE(first->enabled() && second->enabled() && third->enabled());
    EXPECT_EQ(first->sessionFolder(), bench.logs() / "2026-01-02_03-04-05");
    EXPECT_EQ(second->sessionFolder(), bench.logs() / "2026-01-02_03-04-05_2");
    EXPECT_EQ(third->sessionFolder(), bench.logs() / "2026-01-02_03-04-05_3");

    // The date in "Started" has no leading zeros, 2026-1-2, unlike the folder name's 2026-01-02,
    // while the time is padded in both. The closing empty line is what bodyLines searches for.
    EXPECT_EQ(sessionText(*first),
              "Morvath: Brenvilled v0.9.1-beta - session log\r\n"
              "Started: 2026-1-2 03:04:05.678\r\n"
              "Command line: kelvarin --renderer software\r\n"
              "OS: Linux 6.1.0 x86_64\r\n"
              "CPU: Test CPU (4 logical cores)\r\n"
              "RAM: 8.0 GB\r\n"
              "Display: 1280x800\r\n"
              "\r\n");
}

TEST(SessionLog, LinesAreStampedFlushedAndKeptInTheRing) {
    LogBench bench;
    auto log = bench.open();
    const std::string before = sessionText(*log);
    // The first line goes to ring slot 0, stamped like the file's line but without its CRLF.
    log->logSessionLine("hello");
    // Read back through another descriptor while the log still holds the file open.
    EXPECT_EQ(sessionText(*log), before + "03:04:05.678  hello\r\n");
    EXPECT_EQ(log->ringSlot(0), "03:04:05.678  hello");

    // The stamp and its two spaces take 14 characters, so the file's line has 614. The ring's copy
    // stops at 511, which leaves 497 of the x's.
    const std::string longText(600, 'x');
    log->logSessionLine(longText);
    EXPECT_EQ(bodyLines(*log).back(), "03:04:05.678  " + longText) << "the file keeps the whole line";
    EXPECT_EQ(log->ringSlot(1).size(), SessionLog::kRingSlotBytes - 1) << "the ring keeps 511 bytes";

    const std::regex shape(R"(\d\d:\d\d:\d\d\.\d\d\d  .*)");
    // One-digit minutes, seconds and milliseconds show the padding: 9 becomes 09 and 5 becomes
    // 005. The time is taken when a line is logged, so earlier lines keep their stamps.
    bench.wallClock.setLocalTime({2026, 1, 2, 23, 59, 9, 5});
    log->logSessionLine("late");
    EXPECT_EQ(bodyLines(*log).back(), "23:59:09.005  late");
    for (const std::string& line : bodyLines(*log)) EXPECT_TRUE(std::regex_match(line, shape)) << line;
}

TEST(SessionLog, TheTwentyFifthLineOverwritesRingSlotZero) {
    LogBench bench;
    auto log = bench.open();
    for (int i = 1; i <= 25; ++i) log->logSessionLine("line " + std::to_string(i));
    EXPECT_EQ(log->lineCount(), 25u);
    EXPECT_EQ(log->ringSlot(0), "03:04:05.678  line 25");
    EXPECT_EQ(log->ringSlot(1), "03:04:05.678  line 2");
    EXPECT_EQ(log->ringSlot(23), "03:04:05.678  line 24");
}

TEST(SessionLog, StateLinesOnChangeAndEveryThirtySeconds) {
    LogBench bench;
    auto log = bench.open();
    EXPECT_EQ(log->gameState(), "Starting up");
    struct Step {
        const char* name;
        // Advances add up from step to step. A line is written at 0 ms; the next calls come at
        // 1000 and 29000 ms and stay silent; 30000 ms brings the repeat. From there 29999 ms is
        // one short of the next repeat.
        std::uint64_t advanceMs;
        const char* detail;
        const char* state;
        const char* newLine;  // nullptr: nothing written
    } steps[] = {
        {"first state is a change", 0, "D", "S", "Now: S"},
        {"unchanged after 1 s", 1000, "D", "S", nullptr},
        {"unchanged 29 s after the last line", 28000, "D2", "S", nullptr},
        {"unchanged 30 s after the last line", 1000, "D3", "S", "State: S | D3"},
        {"the repeat restarts from that line", 29999, "D4", "S", nullptr},
        {"a new state at once, without detail", 0, "E", "T", "Now: T"},
        {"back again is a change too", 5, "F", "S", "Now: S"},
    };
    for (const Step& step : steps) {
        bench.ticks.advance(step.advanceMs);
        const std::size_t before = bodyLines(*log).size();
        // The detail comes first in the call but last in the stored text: ("D", "S") gives "S |
        // D". A changed detail alone, as D to D2, writes no line.
        log->logSessionState(step.detail, step.state);
        const std::vector<std::string> lines = bodyLines(*log);
        if (step.newLine == nullptr) {
            EXPECT_EQ(lines.size(), before) << step.name;
        } else {
            ASSERT_EQ(lines.size(), before + 1) << step.name;
            EXPECT_EQ(lines.back(), std::string("03:04:05.678  ") + step.newLine) << step.name;
        }
        // The current state is replaced on every call, also on those that write nothing to the
        // file.
        EXPECT_EQ(log->gameState(), std::string(step.state) + " | " + step.detail) << step.name;
    }
    // The joined text would have 2004 characters; it is cut to one below kGameStateBytes.
    log->logSessionState(std::string(2000, 'd'), "S");
    EXPECT_EQ(log->gameState().size(), SessionLog::kGameStateBytes - 1);
}

TEST(SessionLog, TheFirstErrorMarksTheFolder) {
    LogBench bench;
    auto log = bench.open();
    // The marker matters by its existence; pruning later spares a folder that has one.
    const fs::path marker = log->sessionFolder() / "had-errors";
    log->logSessionLine("fine");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(log->hadErrors());
    log->logSessionError("Missing enemy asset: /home/alice/GameData/x.BND");
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(fs::file_size(marker), 0u);
    log->logSessionError("second");
    // The home folder is already shortened to ~ in the file. The second error adds its line like
    // the first.
    EXPECT_EQ(bodyLines(*log), (std::vector<std::string>{"03:04:05.678  fine",
                                                         "03:04:05.678  ERROR: Missing enemy asset: "
                                                         "~/GameData/x.BND",
                                                         "03:04:05.678  ERROR: second"}));
}

TEST(SessionLog, PrivacyFilterCoversTheHeaderAndEveryLine) {
    LogBench bench;
    auto log = bench.open("/home/alice/morvath/kelvarin --user alice");
    // Mixed case shows that both replacements ignore case. The home path has to win over the bare
    // name: if the name went first, /HOME/<user> would be left and no longer match.
    log->logSessionLine("saved to /HOME/Alice/shots by ALICE");
    const std::string text = sessionText(*log);
    EXPECT_NE(text.find("Command line: ~/morvath/kelvarin --user <user>\r\n"), std::string::npos);
    EXPECT_NE(text.find("  saved to ~/shots by <user>\r\n"), std::string::npos);
    EXPECT_EQ(text.find("alice"), std::string::npos);
    EXPECT_EQ(log->ringSlot(0), "03:04:05.678  saved to /HOME/Alice/shots by ALICE") << "the ring is filtered "
                                                                                         "when the crash report "
                                                                                         "is written";
}

TEST(SessionLog, ClosingLineNamesTheExitCodeAndTheLogStaysOpen) {
    struct Case {
        // The code is unsigned, so an exit with -1 is logged as 4294967295.
        std::uint32_t code;
        const char* line;
    } cases[] = {{0, "Closed normally"}, {1, "Closed with an error (exit code 1)"},
                 {4294967295u, "Closed with an error (exit code 4294967295)"}};
    for (const Case& c : cases) {
        LogBench bench;
        auto log = bench.open();
        log->closeSessionLog(c.code);
        // Closing writes the closing line but leaves the log usable: later lines still go to the
        // same file, after it.
        log->logSessionLine("after");
        EXPECT_EQ(bodyLines(*log), (std::vector<std::string>{std::string("03:04:05.678  ") + c.line,
                                                             "03:04:05.678  after"}));
    }
}

TEST(SessionLog, PruningKeepsThirtyCleanFoldersBesidesMarkedOnes) {
    struct Case {
        const char* name;
        int cleanFolders;
        int removed;  // the oldest ones
    } cases[] = {{"thirty stay", 30, 0}, {"thirty-one lose the oldest", 31, 1}, {"forty lose ten", 40, 10}};
    for (const Case& c : cases) {
        LogBench bench;
        std::vector<fs::path> clean;
        for (int i = 0; i < c.cleanFolders; ++i) {
            char name[32];
            // The day runs up to 40, which is no real date; the names only have to sort from
            // oldest to newest.
            std::snprintf(name, sizeof name, "2025-12-%02d_10-00-00", i + 1);
            clean.push_back(bench.logs() / name);
            bench.root.writeText(clean.back() / "session.log", "old run\r\n");
        }
        // Marked folders are older than all clean ones and are neither removed nor counted.
        bench.root.writeText(bench.logs() / "2024-01-01_00-00-00" / "crash.txt", "report");
        // An empty marker is enough, as in a real run.
        bench.root.writeText(bench.logs() / "2024-01-01_00-00-01" / "had-errors", "");
        bench.root.writeText(bench.logs() / "2024-01-01_00-00-02.txt", "a file, not a folder");
        // Pruning happens during opening. The new run's own folder is not among the thirty: with
        // 30 clean ones present, 31 clean folders remain afterwards.
        auto log = bench.open();
        for (int i = 0; i < c.cleanFolders; ++i)
            EXPECT_EQ(fs::exists(clean[i]), i >= c.removed) << c.name << ": " << clean[i];
        EXPECT_TRUE(fs::exists(bench.logs() / "2024-01-01_00-00-00")) << c.name;
        EXPECT_TRUE(fs::exists(bench.logs() / "2024-01-01_00-00-01")) << c.name;
        EXPECT_TRUE(fs::exists(bench.logs() / "2024-01-01_00-00-02.txt")) << c.name;
        EXPECT_TRUE(fs::exists(log->sessionFolder() / "session.log")) << c.name;
    }
}

TEST(SessionLog, ReportLogsWrittenSinceTheStartAreCopiedFiltered) {
    LogBench bench;
    const fs::path reports = bench.root.path() / "decompilation" / "reports";
    bench.root.writeText(reports / "gpu-backend.log", "old gpu log\n");
    bench.root.writeText(reports / "runtime-errors.log", "Missing GPU shader: /home/alice/shaders/a.bin\n");
    // One nanosecond decides: a report from just before the start is left out, one from exactly
    // the start is copied.
    setModificationTime(reports / "gpu-backend.log", kStartUtc - 1);
    setModificationTime(reports / "runtime-errors.log", kStartUtc);
    auto log = bench.open();
    // A copy already in the session folder shows whether the old report was skipped; had it been
    // copied, this text would be gone.
    bench.root.writeText(log->sessionFolder() / "gpu-backend.log", "earlier copy");
    log->closeSessionLog(0);

    EXPECT_EQ(readFile(log->sessionFolder() / "gpu-backend.log"), "earlier copy") << "older than the run";
    EXPECT_FALSE(fs::exists(log->sessionFolder() / "movie-playback.log")) << "missing";
    EXPECT_EQ(readFile(log->sessionFolder() / "runtime-errors.log"), "Missing GPU shader: ~/shaders/a.bin\n");

    // A later copy replaces the earlier one; a large file is copied whole, piece by piece.
    std::string large;
    // This makes 138890 bytes. Wherever a piece ends, perhaps in the middle of /home/alice, the
    // result must equal a replacement over the whole text.
    for (int i = 0; i < 5000; ++i) large += "line " + std::to_string(i) + " under /home/alice\n";
    bench.root.writeText(reports / "runtime-errors.log", large);
    // Writing the file gave it the machine's real time, which has no fixed relation to the bench's
    // clock, so it is set again.
    setModificationTime(reports / "runtime-errors.log", kStartUtc + 1);
    log->copyReportLogs();
    EXPECT_EQ(readFile(log->sessionFolder() / "runtime-errors.log"),
              replaceCaseInsensitive(large, "/home/alice", "~"));
    // No temporary file may be left under the .part name once the copy is done.
    EXPECT_FALSE(fs::exists(log->sessionFolder() / "runtime-errors.log.part"));
}

TEST(SessionLog, AnOffLogDoesNothing) {
    LogBench bench;
    SessionLog never(bench.services());
    never.logSessionLine("x");
    never.logSessionError("x");
    never.logSessionState("d", "s");
    never.closeSessionLog(1);
    never.copyReportLogs();
    EXPECT_FALSE(never.enabled());
    EXPECT_EQ(never.lineCount(), 0u);
    EXPECT_FALSE(fs::exists(bench.logs()));

    // logs cannot be made: the root is a file.
    const fs::path fileRoot = bench.root.writeText("not-a-folder", "");
    SessionLog blocked(bench.services());
    // A folder cannot be made below a regular file. Opening must return normally and leave the log
    // off, after which an error is not counted either.
    blocked.openSessionLog(fileRoot, "kelvarin");
    EXPECT_FALSE(blocked.enabled());
    blocked.logSessionError("x");
    EXPECT_EQ(blocked.lineCount(), 0u);
}

TEST(SessionLog, AllNinetyNineNamesOfOneSecondTakenLeavesTheLogOff) {
    LogBench bench;
    // Marked with had-errors, so that opening does not prune them.
    bench.root.writeText(bench.logs() / "2026-01-02_03-04-05" / "had-errors", "");
    // With the plain name, _2 to _98 make 98 taken names. The next run gets _99, the one after
    // finds none free: _100 is not used.
    for (int n = 2; n <= 98; ++n)
        bench.root.writeText(bench.logs() / ("2026-01-02_03-04-05_" + std::to_string(n)) / "had-errors", "");
    auto last = bench.open();
    EXPECT_TRUE(last->enabled());
    EXPECT_EQ(last->sessionFolder().filename(), "2026-01-02_03-04-05_99");
    auto none = bench.open();
    EXPECT_FALSE(none->enabled());
}

TEST(SessionLog, EightThreadsLoseAndInterleaveNoLine) {
    LogBench bench;
    auto log = bench.open();
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                         std::string(static_cast<std::size_t>(20 + (i * 37 + t) % 200), 'a' + t);
                if (i % 50 == 0)
                    log->logSessionError(text);
                else
                    log->logSessionLine(text);
            }
        });
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::string> lines = bodyLines(*log);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(log->lineCount(), static_cast<std::uint32_t>(kThreads * kLines));
    const std::regex shape(R"(03:04:05\.678  (ERROR: )?thread (\d) line (\d+) ([a-h]+))");
    // The next line number expected of each thread. A lost, repeated or swapped line breaks the
    // count, while the order between threads is free.
    int next[kThreads] = {};
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        const int t = std::stoi(m[2]);
        EXPECT_EQ(std::stoi(m[3]), next[t]++) << "each thread's lines in its order";
        EXPECT_EQ(m[4].str(), std::string(m[4].length(), static_cast<char>('a' + t))) << line;
    }
    // The ring holds the file's last 24 lines, slot lineCount % 24 the oldest.
    for (std::size_t k = 0; k < SessionLog::kRingSlots; ++k)
        EXPECT_EQ(log->ringSlot((log->lineCount() + k) % SessionLog::kRingSlots),
                  lines[lines.size() - SessionLog::kRingSlots + k].substr(0, SessionLog::kRingSlotBytes - 1));
    EXPECT_TRUE(fs::exists(log->sessionFolder() / "had-errors"));
}

TEST(SessionLog, TheProcessLogDoesNothingUntilOpened) {
    // Holds only while nothing in this process has opened the shared log. The calls that follow
    // must neither fail nor count a line.
    EXPECT_FALSE(sessionLogEnabled());
    logSessionLine("x");
    logSessionError("x");
    logSessionState("d", "s");
    closeSessionLog(0);
    copyReportLogs();
    EXPECT_EQ(processSessionLog().lineCount(), 0u);
}

}  // namespace
}  // namespace morvath::plat
