#pragma once
// Crash reports: when the program dies of a fault signal, an exception nothing catches, an abort
// or a pure virtual call, the handlers write crash.txt into the run's log folder (through the
// privacy filter), add a CRASH line to session.log and copy the report logs, once per process
// however many threads fail together. The fault signals keep the report's exception codes and
// names (0xC0000005 "access violation" for SIGSEGV, ...), since players and tools know them.
//
// Everything the handlers touch is prepared when they are installed: buffers, the alternate
// signal stack, the stack walker and the paths. Inside a handler only async-signal-safe calls
// are made (open, write, fdatasync, close, rename, stat, backtrace once primed, dladdr).

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

namespace morvath::plat {

class SessionLog;

// Exception codes of the report.
inline constexpr std::uint32_t kAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kInPageError = 0xC0000006;
inline constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t kFloatDenormalOperand = 0xC000008D;
inline constexpr std::uint32_t kFloatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kFloatInexactResult = 0xC000008F;
inline constexpr std::uint32_t kFloatInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t kFloatOverflow = 0xC0000091;
inline constexpr std::uint32_t kFloatUnderflow = 0xC0000093;
inline constexpr std::uint32_t kIntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kIntegerOverflow = 0xC0000095;
inline constexpr std::uint32_t kStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t kHeapCorruption = 0xC0000374;
inline constexpr std::uint32_t kFastFail = 0xC0000409;
inline constexpr std::uint32_t kCppException = 0xE06D7363;

// The report's name of an exception code ("exception" for codes it does not name).
const char* exceptionName(std::uint32_t code) noexcept;

// The exception code of a fault signal (its number and si_code); `nearStackPointer` marks a
// SIGSEGV whose address lies just below the stack pointer, i.e. a stack overflow.
std::uint32_t exceptionCodeOfSignal(int signal, int signalCode, bool nearStackPointer) noexcept;

// A fault as the report describes it.
struct CrashFault {
    std::uint32_t code = 0;
    const char* accessKind = nullptr;  // "reading", "writing" or "executing"; only for access violations
    std::uintptr_t accessAddress = 0;
    std::uintptr_t instructionAddress = 0;  // where it happened; the stack walk starts here
};

// Installs the handlers for `log` (the session log does it when it opens): an alternate signal
// stack of 64 KiB beyond the system's minimum for the installing thread, the fault signals
// SIGSEGV, SIGBUS, SIGILL and SIGFPE, the terminate handler and SIGABRT. Never removed.
void installCrashHandlers(SessionLog& log);
// Called when a log goes away, so no handler writes through it afterwards.
void forgetCrashLog(const SessionLog& log) noexcept;

// An alternate signal stack of the same size for the calling thread while the object lives (the
// thread's previous one, if any, comes back after). A fault handler runs on it, so a thread that
// overflows its own stack still reaches the crash report. Mapped, never taken from the heap.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* memory_ = nullptr;
    std::size_t size_ = 0;
    bool installed_ = false;
    // The previous stack (a stack_t's three fields).
    void* previousStack_ = nullptr;
    std::size_t previousSize_ = 0;
    int previousFlags_ = 0;
};

// Starts a thread of the program: it runs f(args...) on its own alternate signal stack. Every
// thread the program starts goes through here, so a fault on any of them leaves a report.
template <typename F, typename... Args>
std::thread startProgramThread(F&& f, Args&&... args) {
    return std::thread(
        [](auto fn, auto... arguments) {
            const ThreadCrashStack stack;
            std::invoke(std::move(fn), std::move(arguments)...);
        },
        std::forward<F>(f), std::forward<Args>(args)...);
}

// Writes the report once per process: crash.txt, the CRASH line, the report-log copies. A second
// caller waits (up to 10 s) for the first report to be complete and returns without writing.
// Does nothing when the handlers have no open log.
void writeCrashReport(std::string_view whatHappened, const CrashFault* fault) noexcept;

// The call-stack lines "  #NN  module+0xOFFSET", at most 48, starting at the frame of
// `startAddress` when it is on the stack (else at the caller); "  (no frames)" when none.
// Returns the bytes written into `out` (cut at its end).
std::size_t writeCallStack(std::uintptr_t startAddress, std::span<char> out) noexcept;

// The handlers themselves, named so a stack in a report says which one ran.
void crashExceptionFilter(int signal, void* signalInfo, void* context) noexcept;
[[noreturn]] void crashTerminateHandler() noexcept;
void crashAbortHandler(int signal) noexcept;
[[noreturn]] void crashPurecallHandler() noexcept;

}  // namespace morvath::plat
