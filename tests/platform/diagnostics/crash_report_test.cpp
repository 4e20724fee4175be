// Crash reports, proved in child processes that really crash (GoogleTest death tests in the
// "threadsafe" style: the child is a fresh run of this program that repeats the test up to the
// death statement). The child opens a session log with crash handlers in a root the parent made;
// the parent then reads crash.txt and session.log back.

#include <gtest/gtest.h>

#include <barrier>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/diagnostics/crash_handlers.h"
#include "platform/diagnostics/session_log.h"

namespace morvath::plat {
namespace {

namespace fs = std::filesystem;

// Fixes the session folder's name and the time on each log line, so the tests can compare whole
// texts.
constexpr LocalTime kStart{2026, 1, 2, 3, 4, 5, 678};
// The same moment, 2026-01-02 03:04:05 in UTC, as nanoseconds since 1970 and without the 678
// milliseconds.
constexpr UtcNanoseconds kStartUtc = 1767323045ll * 1000000000;
constexpr const char* kRootVariable = "MORVATH_CRASH_TEST_ROOT";

// Reads in binary mode so that the \r\n line ends the tests look for stay as written. A missing
// file gives an empty string, which the caller must test for.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// The root a death test shares with its child: the parent makes it and names it in the
// environment, which the child inherits; the parent removes it at the end.
class SharedCrashRoot {
public:
    SharedCrashRoot() {
        // The child repeats the test body and so builds this object again. Finding the variable
        // tells it to use the parent's folder; a folder named after its own process id would leave
        // the parent nothing to read.
        if (const char* inherited = std::getenv(kRootVariable)) {
            path_ = inherited;
            return;
        }
        owner_ = true;
        path_ = fs::temp_directory_path() / ("morvath-crash-test-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run could bear the same name and
        // hold an old crash.txt.
        fs::remove_all(path_);
        fs::create_directories(path_);
        ::setenv(kRootVariable, path_.c_str(), 1);
    }
    ~SharedCrashRoot() {
        // Only the process that made the folder removes it. A child that did so would delete the
        // reports before the parent reads them.
        if (!owner_) return;
        ::unsetenv(kRootVariable);
        // The overload with an error code does not throw on a file system error, which matters
        // because an exception leaving a destructor ends the program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would have the same path and ownership, and the first one destroyed would remove the
    // folder under the other.
    SharedCrashRoot(const SharedCrashRoot&) = delete;
    SharedCrashRoot& operator=(const SharedCrashRoot&) = delete;

    const fs::path& path() const { return path_; }
    // The folder name is kStart down to the second; changing kStart means changing this text too.
    fs::path sessionFolder() const { return path_ / "logs" / "2026-01-02_03-04-05"; }
    std::string crashText() const { return readFile(sessionFolder() / "crash.txt"); }
    std::string sessionText() const { return readFile(sessionFolder() / "session.log"); }

private:
    fs::path path_;
    bool owner_ = false;
};

// What the child runs: a session log with crash handlers, then the crash. The services live as
// long as the process, which the crash ends.
void openLogAndCrash(const fs::path& root, const std::function<void(SessionLog&)>& crash) {
    // The log gets plain pointers to these services and uses them while handling the crash, so
    // they must not live on a stack frame that could be gone by then.
    static FixedWallClock wallClock{kStart, kStartUtc};
    static ManualClock ticks{5000000};
    static FixedIdentity identity{"/home/alice", "alice"};
    SessionLogServices services;
    services.wallClock = &wallClock;
    services.tickClock = &ticks;
    services.identity = &identity;
    // Fixed facts make the System section the same on any machine; the tests look for its OS line
    // word for word.
    services.systemFacts = [] {
        SystemFacts facts;
        facts.os = "Linux 6.1.0 x86_64";
        facts.cpuBrand = "Test CPU";
        facts.logicalCores = 4;
        facts.physicalMemoryBytes = 8ull << 30;
        return facts;
    };
    services.installCrashHandlers = true;
    // Allocated and not deleted, so no destructor closes the log while the process is going down.
    static SessionLog* log = new SessionLog(services);
    log->openSessionLog(root, "kelvarin");
    // No test accepts exit code 97 or 98, so a log that did not open, or a crash that did not
    // come, fails the parent's check instead of passing for a crash.
    if (!log->enabled()) std::_Exit(97);
    crash(*log);
    std::_Exit(98);  // the crash did not happen
}

// Faults the sanitizers would otherwise catch first (as their own errors) reach the hardware.
[[gnu::noinline, gnu::no_sanitize("address", "undefined")]] void writeToAddressZero() {
    // Reading the address from a volatile keeps the compiler from seeing a write through null,
    // which it could drop or replace with a trap and so raise a different signal.
    volatile std::uintptr_t address = 0;
    *reinterpret_cast<volatile int*>(address) = 1;
}

[[gnu::noinline, gnu::no_sanitize("undefined")]] void divideByZero() {
    volatile int dividend = 7;  // both unknown, so the compiler must emit a real division
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

// Hides a value's origin from the optimiser: after this it may be anything, so the code that
// uses it must really run (a fault an optimising build may not prove away).
template <typename T>
T opaque(T value) {
    asm volatile("" : "+r"(value));
    return value;
}

// Depth starts at 0 and counts up, so it does not meet -1 before the stack runs out. Being
// volatile, the value could change at any time as far as the compiler knows, so it cannot treat
// the recursion as endless.
volatile int recursionStop = -1;
[[gnu::noinline, gnu::no_sanitize("address")]] int recurseForever(int depth) {
    // Makes each call use at least 512 bytes of stack, so the overflow comes quickly; volatile
    // keeps the array from being optimised away.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == recursionStop) return frame[0];
    // The addition after the call needs this call's own frame, so the compiler cannot turn the
    // recursion into a loop that uses no more stack.
    return opaque(recurseForever(opaque(depth) + 1)) + frame[0];
}

// Building a Concrete runs this constructor first. During it the object's table is still that of
// Callback, where run has no body, so the call ends in the runtime's pure virtual handler.
struct Callback {
    Callback();
    virtual ~Callback() = default;
    virtual void run() = 0;
};
// The object is still a Callback here. An optimiser that sees which function the call reaches
// (the object's type, or the few types this file defines) may drop it as undefined; through a
// member pointer it reads back from memory, the call must go through the object's own table.
[[gnu::noinline]] void runCallback(Callback* callback) {
    void (Callback::*volatile method)() = &Callback::run;
    (opaque(callback)->*method)();
}
Callback::Callback() { runCallback(this); }  // the derived part does not exist yet
struct Concrete final : Callback {
    void run() override {}
};

struct ThrownValue {
    int code;
};

// An exception that leaves a thread's function goes straight to std::terminate. Thrown on the
// test's own thread, it would be caught by GoogleTest around the death statement, and the handler
// would not run.
void throwOnAThread(const std::function<void()>& thrower) {
    std::thread worker(thrower);
    worker.join();
}

using ExitCheck = std::function<bool(int)>;

struct CrashCase {
    const char* name;
    std::function<void(SessionLog&)> crash;
    // Hardware faults must still end the process by their own signal once the report is written,
    // while abort, uncaught exceptions and pure virtual calls end it with exit code 3.
    ExitCheck exit;
    std::vector<std::string> lines;    // each must be a whole line of crash.txt
    bool hasException;                 // the Exception and Where lines
    const char* whatHappened;          // the CRASH line's text
};

// Lets GoogleTest print a case by its name in its messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const CrashCase& c) { return out << c.name; }

// Signals are reported under Windows-style exception codes. A case without a hardware exception
// must have neither an Exception nor a Where line, and its text must agree between crash.txt and
// the session log.
const CrashCase kCases[] = {
    {"NullWrite", [](SessionLog&) { writeToAddressZero(); }, ::testing::KilledBySignal(SIGSEGV),
     {"What happened: the game crashed", "Exception: 0xC0000005 (access violation)", "Access: writing address 0x0"},
     true, "the game crashed"},
    {"IntegerDivideByZero", [](SessionLog&) { divideByZero(); }, ::testing::KilledBySignal(SIGFPE),
     {"What happened: the game crashed", "Exception: 0xC0000094 (integer divide by zero)"}, true,
     "the game crashed"},
    {"StackOverflow", [](SessionLog&) { recurseForever(0); }, ::testing::KilledBySignal(SIGSEGV),
     {"What happened: the game crashed", "Exception: 0xC00000FD (stack overflow)"}, true, "the game crashed"},
    {"IllegalInstruction", [](SessionLog&) { __builtin_trap(); }, ::testing::KilledBySignal(SIGILL),
     {"What happened: the game crashed", "Exception: 0xC000001D (illegal instruction)"}, true,
     "the game crashed"},
    {"Abort", [](SessionLog&) { std::abort(); }, ::testing::ExitedWithCode(3),
     {"What happened: the game stopped itself (abort)"}, false, "the game stopped itself (abort)"},
    {"UncaughtRuntimeError", [](SessionLog&) { throwOnAThread([] { throw std::runtime_error("x"); }); },
     ::testing::ExitedWithCode(3), {"What happened: an error nothing in the game handled: x"}, false,
     "an error nothing in the game handled: x"},
    {"UncaughtNonStandardValue", [](SessionLog&) { throwOnAThread([] { throw ThrownValue{7}; }); },
     ::testing::ExitedWithCode(3), {"What happened: an error nothing in the game handled"}, false,
     "an error nothing in the game handled"},
    {"PureVirtualCall", [](SessionLog&) { Concrete concrete; }, ::testing::ExitedWithCode(3),
     {"What happened: pure virtual function call"}, false, "pure virtual function call"},
    // A thread of its own has its own alternate stack, or its overflow could run no handler.
    {"StackOverflowOnAProgramThread", [](SessionLog&) { startProgramThread([] { recurseForever(0); }).join(); },
     ::testing::KilledBySignal(SIGSEGV), {"What happened: the game crashed", "Exception: 0xC00000FD (stack overflow)"},
     true, "the game crashed"},
};

class CrashReport : public ::testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(CrashReport, LeavesOneReadableReportAndACrashLine) {
    const CrashCase& c = GetParam();
    SharedCrashRoot root;
    // The crash happens in the child only. The parent carries on after this line and reads the
    // files the child left in the shared folder.
    EXPECT_EXIT(openLogAndCrash(root.path(), c.crash), c.exit, "");

    const std::string report = root.crashText();
    ASSERT_FALSE(report.empty()) << "no crash.txt";
    const std::string head =
        "Morvath: Brenvilled crash report\r\n================================\r\nVersion: 0.9.1-beta\r\n"
        "Time: 03:04:05.678\r\n";
    EXPECT_EQ(report.substr(0, head.size()), head);
    // Searching with a line end on both sides makes a match a whole line, so "the game crashed"
    // with further words after it would not pass.
    for (const std::string& line : c.lines) EXPECT_NE(report.find("\r\n" + line + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(report.find("\r\nException: ") != std::string::npos, c.hasException);
    EXPECT_EQ(report.find("\r\nWhere: ") != std::string::npos, c.hasException);
    EXPECT_NE(report.find("\r\nGame state: Starting up\r\n\r\nCall stack:\r\n  #00  "), std::string::npos);
    // Names differ between modules and builds, so only the form is checked: a module name without
    // spaces, then an offset in upper-case hexadecimal.
    EXPECT_TRUE(std::regex_search(report, std::regex("\r\n  #00  [^ \r\n]*\\+0x[0-9A-F]+\r\n")));
    EXPECT_NE(report.find("\r\n\r\nSystem:\r\nOS: Linux 6.1.0 x86_64\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nLast events:\r\n"), std::string::npos);
    // The closing text is exactly 25 characters with both line ends. Finding it at the very end
    // proves that the report was written to completion.
    EXPECT_EQ(report.substr(report.size() - 25), "\r\nMinidump: unavailable\r\n");
    EXPECT_EQ(countOf(report, "crash report\r\n"), 1u);

    const std::string log = root.sessionText();
    const std::string crashLine = std::string("03:04:05.678  CRASH: ") + c.whatHappened + " - see crash.txt\r\n";
    // The crash line must be the last thing in the session log, so nothing may be logged after it.
    EXPECT_TRUE(log.ends_with(crashLine)) << log;
    EXPECT_EQ(countOf(log, "  CRASH: "), 1u);
}

// GoogleTest allows only letters, digits and underscores in these names, which is why the cases
// are named without spaces.
INSTANTIATE_TEST_SUITE_P(Handlers, CrashReport, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST(CrashReportDetails, AccessViolationNamesThisProgramAndStartsTheStackAtTheFault) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedCrashRoot root;
    EXPECT_EXIT(openLogAndCrash(root.path(), [](SessionLog&) { writeToAddressZero(); }),
                ::testing::KilledBySignal(SIGSEGV), "");
    const std::string report = root.crashText();
    std::smatch where;
    // The offset is captured so that the next check can require the very same one in frame 0. A
    // stack that began inside the signal handler would show a different offset there.
    ASSERT_TRUE(std::regex_search(report, where, std::regex("\r\nWhere: platform_tests\\+0x([0-9A-F]+)\r\n")))
        << report;
    EXPECT_NE(report.find("\r\nCall stack:\r\n  #00  platform_tests+0x" + where[1].str() + "\r\n  #01  "),
              std::string::npos)
        << "frame 0 is the faulting instruction\n"
        << report;
}

TEST(CrashReportDetails, ReportCarriesStateLastEventsFilteredAndCopiesReportLogs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedCrashRoot root;
    EXPECT_EXIT(openLogAndCrash(root.path(),
                                [&root](SessionLog& log) {
                                    for (int i = 1; i <= 30; ++i) log.logSessionLine("event " + std::to_string(i));
                                    // The identity is /home/alice and alice, so the folder must
                                    // come out as ~ and the name as <user>, although it is written
                                    // here with a capital A.
                                    log.logSessionLine("loaded /home/alice/GameData/L111.MAP for Alice");
                                    // Setting the state also writes a log line, "Now: Playing",
                                    // which is the 32nd and last line in the ring.
                                    log.logSessionState("L111", "Playing");
                                    // The log is created under the root after the session has
                                    // opened, so the crash handler must look for it at the time of
                                    // the crash.
                                    fs::create_directories(root.path() / "decompilation" / "reports");
                                    std::ofstream(root.path() / "decompilation" / "reports" / "runtime-errors.log")
                                        << "draw failed in /home/alice/x\n";
                                    std::abort();
                                }),
                ::testing::ExitedWithCode(3), "");
    const std::string report = root.crashText();
    EXPECT_NE(report.find("\r\nGame state: Playing | L111\r\n"), std::string::npos);
    // 32 lines written: the ring lists the last 24, oldest first: events 9..30, then the two.
    const std::size_t events = report.find("\r\nLast events:\r\n");
    ASSERT_NE(events, std::string::npos);
    std::string expected = "\r\nLast events:\r\n";
    // Of 32 lines the first 32 - 24 = 8 are gone, so the list begins with event 9.
    for (int i = 9; i <= 30; ++i) expected += "  03:04:05.678  event " + std::to_string(i) + "\r\n";
    expected += "  03:04:05.678  loaded ~/GameData/L111.MAP for <user>\r\n";
    expected += "  03:04:05.678  Now: Playing\r\n";
    expected += "\r\nMinidump: unavailable\r\n";
    EXPECT_EQ(report.substr(events), expected);
    // The copy goes through the same filter for the home folder, while its plain \n line end is
    // kept.
    EXPECT_EQ(readFile(root.sessionFolder() / "runtime-errors.log"), "draw failed in ~/x\n");
}

TEST(CrashReportDetails, TwoThreadsCrashingTogetherGiveOneReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SharedCrashRoot root;
    EXPECT_EXIT(openLogAndCrash(root.path(),
                                [](SessionLog&) {
                                    // Both threads wait here until the other has arrived, so their
                                    // faults come as close together as possible and the two
                                    // handlers really compete.
                                    std::barrier start(2);
                                    auto crasher = [&start] {
                                        start.arrive_and_wait();
                                        writeToAddressZero();
                                    };
                                    std::thread first(crasher);
                                    std::thread second(crasher);
                                    first.join();
                                    second.join();
                                }),
                ::testing::KilledBySignal(SIGSEGV), "");
    const std::string report = root.crashText();
    EXPECT_EQ(countOf(report, "Morvath: Brenvilled crash report\r\n"), 1u);
    // A single header alone would not show that the report was finished: the other thread could
    // have ended the process halfway through the writing.
    EXPECT_EQ(countOf(report, "\r\nMinidump: unavailable\r\n"), 1u) << "the report is complete";
    EXPECT_EQ(countOf(root.sessionText(), "  CRASH: "), 1u);
}

TEST(CrashReportDetails, ExceptionCodesOfTheFaultSignals) {
    struct Case {
        const char* name;
        int signal;
        int signalCode;
        // Tells a stack overflow from an ordinary bad access, since both arrive as SIGSEGV; the
        // row that sets it expects 0xC00000FD.
        bool nearStackPointer;
        std::uint32_t code;
        // Not every code has a name of its own: integer overflow and float divide keep their exact
        // code but are called just "exception".
        const char* exceptionName;
    } cases[] = {
        {"segmentation fault", SIGSEGV, SEGV_MAPERR, false, 0xC0000005, "access violation"},
        {"guard page below the stack", SIGSEGV, SEGV_ACCERR, true, 0xC00000FD, "stack overflow"},
        {"bus error", SIGBUS, BUS_ADRERR, false, 0xC0000006, "in-page error"},
        {"illegal instruction", SIGILL, ILL_ILLOPC, false, 0xC000001D, "illegal instruction"},
        {"integer divide", SIGFPE, FPE_INTDIV, false, 0xC0000094, "integer divide by zero"},
        {"float subscript range", SIGFPE, FPE_FLTSUB, false, 0xC000008C, "array bounds exceeded"},
        {"integer overflow", SIGFPE, FPE_INTOVF, false, 0xC0000095, "exception"},
        {"float divide", SIGFPE, FPE_FLTDIV, false, 0xC000008E, "exception"},
    };
    for (const Case& c : cases) {
        const std::uint32_t code = exceptionCodeOfSignal(c.signal, c.signalCode, c.nearStackPointer);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_STREQ(exceptionName(code), c.exceptionName) << c.name;
    }
    // No signal row yields these three codes, so their names are looked up directly.
    EXPECT_STREQ(exceptionName(0xC0000374), "heap corruption");
    EXPECT_STREQ(exceptionName(0xC0000409), "stack buffer overrun / fast fail");
    EXPECT_STREQ(exceptionName(0xE06D7363), "C++ exception");
}

TEST(CrashReportDetails, CallStackLinesNameModuleAndOffset) {
    char out[8192];
    // The function returns the number of characters written, and the string is built from that
    // count, so no terminating zero is needed.
    const std::string stack(out, writeCallStack(0, out));
    EXPECT_TRUE(std::regex_search(stack, std::regex("^  #00  platform_tests\\+0x[0-9A-F]+\r\n  #01  ")));
    // A line is written per frame, so this caps the stack at 48 frames however deep the calls go.
    EXPECT_LE(countOf(stack, "\r\n"), 48u);
    char tiny[10];
    // Ten bytes cannot hold even the first line. The text is cut and the full buffer size
    // returned, so the return value never goes past the buffer.
    EXPECT_EQ(writeCallStack(0, tiny), sizeof tiny) << "cut at the buffer's end";
}

TEST(CrashReportDetails, WithoutAnOpenLogNothingIsWritten) {
    SharedCrashRoot root;
    // Called in the test process itself, since this call is expected to return. With no session
    // folder to write to, it must not create one either.
    writeCrashReport("the game crashed", nullptr);
    EXPECT_FALSE(fs::exists(root.path() / "logs"));
}

}  // namespace
}  // namespace morvath::plat
