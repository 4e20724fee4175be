/*
 * Turns a fault signal, an abort, an unhandled exception or a pure virtual call into one crash
 * report and then ends the process. installCrashHandlers maps the buffers and the alternate stack,
 * primes the stack walker and publishes the log pointer before it registers a handler. The
 * handlers pass a short text, and for fault signals a decoded CrashFault, to writeCrashReport,
 * which composes the report in fixed memory and sends it through the log's scrubbing writer.
 * Atomic flags choose one writing thread and make the others wait for it.
 */
#include "platform/diagnostics/crash_handlers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/system/program_version.h"
#include "platform/diagnostics/session_log.h"

namespace morvath::plat {
namespace {

constexpr std::size_t kMaxFrames = 48;
// Frames the handler itself may add above the faulting one before the walk reaches it.
constexpr int kHandlerFrames = 64;
// The report is composed in this much memory before it is written. Text beyond the limit is cut,
// so the last events, which are appended last, are the first to be lost.
constexpr std::size_t kReportBytes = 64 * 1024;
constexpr std::size_t kCopyPieceBytes = 16 * 1024;
constexpr std::size_t kGuaranteedStackBytes = 64 * 1024;
// A SIGSEGV this close below the stack pointer is the stack running into its guard page.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;
constexpr int kReportWaitMs = 10000;

// Not owned. Null means there is no log to report to, and writeCrashReport then returns without
// doing anything.
std::atomic<SessionLog*> installedLog{nullptr};
std::atomic<bool> reportFinished{false};
// The thread writing the report, so that a fault inside the writer does not wait for itself.
std::atomic<pid_t> reportWriter{0};

// Buffers made at installation; the handlers never allocate.
struct CrashBuffers {
    std::span<char> report;
    std::span<char> work1;
    std::span<char> work2;
    std::span<char> copyPiece;
};
// Shared without a lock: only the thread that wins the crashWritten() exchange in writeCrashReport
// fills them.
CrashBuffers buffers;

// Appends text to memory it does not own and silently cuts what does not fit. size_ never exceeds
// out_.size(), so the subtractions that compute the free space cannot wrap.
class TextBuffer {
public:
    explicit TextBuffer(std::span<char> out) : out_(out) {}
    TextBuffer& operator<<(std::string_view text) {
        const std::size_t n = std::min(text.size(), out_.size() - size_);
        std::memcpy(out_.data() + size_, text.data(), n);
        size_ += n;
        return *this;
    }
    TextBuffer& hex(std::uint64_t value, int minDigits = 1) { return number(value, 16, minDigits); }
    TextBuffer& decimal(std::uint64_t value, int minDigits = 1) { return number(value, 10, minDigits); }
    std::string_view view() const { return {out_.data(), size_}; }
    // For writers that fill the buffer's free end themselves, then report how much they wrote.
    std::span<char> spare() const { return out_.subspan(size_); }
    void commit(std::size_t bytes) { size_ += std::min(bytes, out_.size() - size_); }

private:
    // Collects digits from the lowest up, pads with zeros and then reverses them: 255 in base 16
    // with minDigits 4 gives F, F, 0, 0 and so "00FF". The do loop makes zero print as "0". A
    // 64-bit value needs at most 20 decimal digits, so 24 places suffice as long as minDigits is
    // no more than 24.
    TextBuffer& number(std::uint64_t value, unsigned base, int minDigits) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789ABCDEF"[value % base];
            value /= base;
        } while (value != 0);
        while (count < minDigits) digits[count++] = '0';
        char text[24];
        for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
        return *this << std::string_view(text, static_cast<std::size_t>(count));
    }

    std::span<char> out_;
    std::size_t size_ = 0;
};

struct ModuleOffset {
    std::string_view name;  // the module file's name without its folder; empty when unknown
    std::uintptr_t offset;  // from the module's base; the whole address when unknown
};

// Offsets from the module base stay the same wherever the loader places the module, which makes
// reports from different runs comparable. With "/usr/lib/libx.so" loaded at 0x7f0000000000,
// address 0x7f0000001234 becomes "libx.so" and 0x1234. The name points into the loader's own
// string, so nothing is copied or allocated.
ModuleOffset moduleOffsetOf(std::uintptr_t address) noexcept {
    Dl_info info{};
    if (address == 0 || ::dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fbase == nullptr)
        return {{}, address};
    std::string_view name(info.dli_fname);
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return {name, address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
}

// nanosleep stores the time still to wait back into `pause`, so a sleep cut short by a signal
// resumes with the remainder instead of starting over.
void sleepMs(long ms) noexcept {
    timespec pause{ms / 1000, (ms % 1000) * 1000000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// Reads the fault address from siginfo and, on x86-64, the registers saved when the signal
// arrived. On other architectures instructionAddress stays 0, which makes the stack walk start at
// the caller.
CrashFault describeFault(int signal, const siginfo_t* info, const void* context) noexcept {
    CrashFault fault;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    std::uintptr_t stackPointer = 0;
    std::uint64_t pageFaultError = 0;
#if defined(__x86_64__)
    const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
    fault.instructionAddress = static_cast<std::uintptr_t>(machine->gregs[REG_RIP]);
    stackPointer = static_cast<std::uintptr_t>(machine->gregs[REG_RSP]);
    pageFaultError = static_cast<std::uint64_t>(machine->gregs[REG_ERR]);
#else
    (void)context;
#endif
    // The window runs from just under 64 KiB below the stack pointer to just under 4 KiB above it.
    // A push that faults at the stack pointer minus 8 counts as an overflow; a null dereference
    // does not, since 0 + 64 KiB lies far below a real stack pointer.
    const bool nearStackPointer =
        signal == SIGSEGV && stackPointer != 0 && address < stackPointer + 4096 && address + kStackOverflowReach > stackPointer;
    fault.code = exceptionCodeOfSignal(signal, info->si_code, nearStackPointer);
    if (fault.code == kAccessViolation) {
        // x86 page-fault error code: bit 1 a write, bit 4 an instruction fetch.
        if ((pageFaultError & 0x10) != 0 || (address != 0 && address == fault.instructionAddress))
            fault.accessKind = "executing";
        else if ((pageFaultError & 0x2) != 0)
            fault.accessKind = "writing";
        else
            fault.accessKind = "reading";
        fault.accessAddress = address;
    }
    return fault;
}

void onFaultSignal(int signal, siginfo_t* info, void* context) { crashExceptionFilter(signal, info, context); }

void onAbortSignal(int signal) { crashAbortHandler(signal); }

// The empty mask leaves the other fault signals deliverable while this handler runs; the signal
// being handled is itself blocked until the handler returns.
void installSignal(int signal, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction action{};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESETHAND: a second thread faulting while the first writes the report must reach
    // the handler and wait there, not kill the process half-way through the report.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigaction(signal, &action, nullptr);
}

// Returns zeroed, page-aligned memory straight from the kernel, or an empty span on failure, which
// callers have to test for.
std::span<char> mapBytes(std::size_t size) {
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return {};
    return {static_cast<char*>(memory), size};
}

// sysconf can return -1, in which case SIGSTKSZ stands in. A system value of 8192 gives 65536 +
// 8192 = 73728 bytes.
std::size_t alternateStackBytes() {
    const long minimum = ::sysconf(_SC_SIGSTKSZ);
    return kGuaranteedStackBytes + static_cast<std::size_t>(minimum > 0 ? minimum : SIGSTKSZ);
}

void installAlternateStack() {
    // Mapped, not allocated: a sanitizer runtime unmaps the current alternate stack when the
    // thread ends, which must not hit the heap.
    const std::span<char> memory = mapBytes(alternateStackBytes());
    if (memory.empty()) return;
    stack_t stack{};
    stack.ss_sp = memory.data();
    stack.ss_size = memory.size();
    ::sigaltstack(&stack, nullptr);
}

// The work buffers are sized for the worst growth that scrubbing can cause, so a full report
// passes through the filter without being cut.
void prepareBuffers(const SessionLog& log) {
    const std::size_t work = log.privacyFilter().maxScrubbedSize(kReportBytes);
    // A later installation keeps the existing mappings when they are already large enough for the
    // new log's filter.
    if (buffers.work1.size() >= work) return;
    buffers.report = mapBytes(kReportBytes);
    buffers.work1 = mapBytes(work);
    buffers.work2 = mapBytes(work);
    buffers.copyPiece = mapBytes(kCopyPieceBytes);
}

// _exit runs no atexit functions or static destructors, which could block on or use state that the
// crash left half changed.
[[noreturn]] void exitAfterReport() noexcept { ::_exit(3); }

}  // namespace

const char* exceptionName(std::uint32_t code) noexcept {
    switch (code) {
        case kAccessViolation: return "access violation";
        case kInPageError: return "in-page error";
        case kIllegalInstruction: return "illegal instruction";
        case kArrayBoundsExceeded: return "array bounds exceeded";
        case kIntegerDivideByZero: return "integer divide by zero";
        case kStackOverflow: return "stack overflow";
        case kHeapCorruption: return "heap corruption";
        case kFastFail: return "stack buffer overrun / fast fail";
        case kCppException: return "C++ exception";
        default: return "exception";
    }
}

// si_code is consulted only for SIGFPE, where it separates the arithmetic errors; an FPE code not
// listed counts as an invalid operation. A signal outside this list gives 0, which exceptionName
// calls "exception".
std::uint32_t exceptionCodeOfSignal(int signal, int signalCode, bool nearStackPointer) noexcept {
    switch (signal) {
        case SIGSEGV: return nearStackPointer ? kStackOverflow : kAccessViolation;
        case SIGBUS: return kInPageError;
        case SIGILL: return kIllegalInstruction;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV: return kIntegerDivideByZero;
                case FPE_INTOVF: return kIntegerOverflow;
                case FPE_FLTDIV: return kFloatDivideByZero;
                case FPE_FLTOVF: return kFloatOverflow;
                case FPE_FLTUND: return kFloatUnderflow;
                case FPE_FLTRES: return kFloatInexactResult;
                case FPE_FLTSUB: return kArrayBoundsExceeded;
                default: return kFloatInvalidOperation;
            }
        default: return 0;
    }
}

std::size_t writeCallStack(std::uintptr_t startAddress, std::span<char> out) noexcept {
    // Room for 48 reported frames plus 64 that may lie above the faulting one, 112 in all, on the
    // stack because a handler must not allocate.
    void* frames[kMaxFrames + kHandlerFrames];
    const int count = ::backtrace(frames, static_cast<int>(std::size(frames)));
    // Without a fault address the walk starts at the caller, as a context captured there would.
    int first = count > 1 ? 1 : 0;
    if (startAddress != 0)
        for (int i = 0; i < count; ++i)
            if (reinterpret_cast<std::uintptr_t>(frames[i]) == startAddress) {
                // Frames before this one belong to the handler and the report code, so they are
                // left out. If no frame equals the address exactly, the walk keeps its default
                // start.
                first = i;
                break;
            }
    TextBuffer text(out);
    int written = 0;
    for (int i = first; i < count && written < static_cast<int>(kMaxFrames); ++i) {
        const std::uintptr_t pc = reinterpret_cast<std::uintptr_t>(frames[i]);
        if (pc == 0) break;
        const ModuleOffset where = moduleOffsetOf(pc);
        text << "  #";
        text.decimal(static_cast<std::uint64_t>(written), 2) << "  " << where.name << "+0x";
        text.hex(where.offset) << "\r\n";
        ++written;
    }
    if (written == 0) text << "  (no frames)\r\n";
    return text.view().size();
}

void installCrashHandlers(SessionLog& log) {
    prepareBuffers(log);
    // The first backtrace loads the unwinder, which allocates: do it now, not in a handler.
    void* frames[4];
    ::backtrace(frames, 4);
    // The result is dropped; the call makes the first dladdr lookup happen here and not inside a
    // handler.
    moduleOffsetOf(reinterpret_cast<std::uintptr_t>(&installCrashHandlers));
    installAlternateStack();
    // Published before the handlers are registered, so a signal arriving right afterwards already
    // finds the log and its buffers.
    installedLog.store(&log);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) installSignal(signal, onFaultSignal);
    std::set_terminate(crashTerminateHandler);
    struct sigaction action{};
    action.sa_handler = onAbortSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    ::sigaction(SIGABRT, &action, nullptr);
}

// Must be constructed on the thread it protects, because sigaltstack applies to the calling thread
// only. If mapping fails the object stays empty and the thread runs without this stack.
ThreadCrashStack::ThreadCrashStack() {
    const std::span<char> memory = mapBytes(alternateStackBytes());
    if (memory.empty()) return;
    memory_ = memory.data();
    size_ = memory.size();
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = size_;
    stack_t previous{};
    installed_ = ::sigaltstack(&stack, &previous) == 0;
    previousStack_ = previous.ss_sp;
    previousSize_ = previous.ss_size;
    // Only the disabled bit is kept: it is what sigaltstack needs to switch the alternate stack
    // off again when the thread had none before.
    previousFlags_ = previous.ss_flags & SS_DISABLE;
}

ThreadCrashStack::~ThreadCrashStack() {
    // The old stack is restored before the memory is unmapped; the other way round, a signal in
    // between would be delivered onto unmapped memory.
    if (installed_) {
        stack_t previous{};
        previous.ss_sp = previousStack_;
        previous.ss_size = previousSize_;
        previous.ss_flags = previousFlags_;
        ::sigaltstack(&previous, nullptr);
    }
    if (memory_ != nullptr) ::munmap(memory_, size_);
}

// The exchange clears the pointer only if it still names this log, so closing an older log does
// not disconnect one installed after it.
void forgetCrashLog(const SessionLog& log) noexcept {
    SessionLog* expected = const_cast<SessionLog*>(&log);
    installedLog.compare_exchange_strong(expected, nullptr);
}

void writeCrashReport(std::string_view whatHappened, const CrashFault* fault) noexcept {
    SessionLog* log = installedLog.load();
    if (log == nullptr || !log->enabled() || buffers.report.empty()) return;
    // The exchange lets exactly one caller see false and become the writer. A later caller on the
    // writer's own thread returns at once, since waiting for itself would only run out the ten
    // seconds.
    if (log->crashWritten().exchange(true)) {
        // Another thread is writing the report; returning now would let this thread end the
        // process under it and leave half a report.
        if (reportWriter.load() == ::gettid()) return;
        for (int waited = 0; waited < kReportWaitMs && !reportFinished.load(); waited += 10) sleepMs(10);
        return;
    }
    reportWriter.store(::gettid());

    // A failed open does not end the function: the CRASH line and the log copies are still
    // attempted.
    const int report = ::open(log->crashReportPath(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char clock[16];
    formatClockTime(log->wallClock().localTimeInSignal(), clock);

    TextBuffer text(buffers.report);
    constexpr std::string_view kReportTitle = "Morvath: Brenvilled crash report";
    // Fails the build if the program title changes and this heading is not changed with it.
    static_assert(kReportTitle.substr(0, kProgramTitle.size()) == kProgramTitle);
    text << kReportTitle << "\r\n";
    for (std::size_t i = 0; i < kReportTitle.size(); ++i) text << "=";
    text << "\r\n";
    text << "Version: " << kProgramVersion << "\r\n";
    text << "Time: " << clock << "\r\n";
    text << "What happened: " << whatHappened << "\r\n";
    std::uintptr_t stackStart = 0;
    if (fault != nullptr) {
        text << "Exception: 0x";
        text.hex(fault->code, 8) << " (" << exceptionName(fault->code) << ")\r\n";
        if (fault->accessKind != nullptr) {
            text << "Access: " << fault->accessKind << " address 0x";
            text.hex(fault->accessAddress) << "\r\n";
        }
        const ModuleOffset where = moduleOffsetOf(fault->instructionAddress);
        text << "Where: " << where.name << "+0x";
        text.hex(where.offset) << "\r\n";
        stackStart = fault->instructionAddress;
    }
    text << "Game state: " << log->gameState() << "\r\n";
    text << "\r\nCall stack:\r\n";
    // The stack lines go directly into the free end of the report buffer; commit then counts them
    // as part of the text, with no second buffer.
    text.commit(writeCallStack(stackStart, text.spare()));
    text << "\r\nSystem:\r\n" << log->systemBlock();
    text << "\r\nLast events:\r\n";
    for (std::size_t k = 0; k < SessionLog::kRingSlots; ++k) {
        // Starts at the line count modulo the slot count and goes round once, so every slot is
        // visited exactly once and unused ones are skipped.
        const std::string_view slot = log->ringSlot((log->lineCount() + k) % SessionLog::kRingSlots);
        if (!slot.empty()) text << "  " << slot << "\r\n";
    }
    log->writeScrubbedInSignal(report, text.view(), buffers.work1, buffers.work2);
    // No minidump exists on this system; the report says so in the place the dump would be named.
    log->writeScrubbedInSignal(report, "\r\nMinidump: unavailable\r\n", buffers.work1, buffers.work2);
    if (report >= 0) ::close(report);

    // Reuses the report's memory, which is possible only because the report text has already been
    // handed to the writer above.
    TextBuffer line(buffers.report);
    formatClockTime(log->wallClock().localTimeInSignal(), clock);
    line << clock << "  CRASH: " << whatHappened << " - see crash.txt\r\n";
    log->writeScrubbedInSignal(log->logDescriptor(), line.view(), buffers.work1, buffers.work2);

    log->copyReportLogsInSignal(buffers.copyPiece, buffers.work1, buffers.work2);
    // Has to stay the last step: it releases the waiting threads, whose handlers then end the
    // process.
    reportFinished.store(true);
}

// Runs on the alternate stack where the thread has one. Restoring the default action before
// raising makes the process die of the original signal, so its parent sees the true cause.
void crashExceptionFilter(int signal, void* signalInfo, void* context) noexcept {
    const CrashFault fault = describeFault(signal, static_cast<const siginfo_t*>(signalInfo), context);
    writeCrashReport("the game crashed", &fault);
    // End by the signal itself: the default action, raised again on this thread; it is
    // delivered as soon as this handler returns.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void crashTerminateHandler() noexcept {
    char what[2048];
    TextBuffer text(what);
    text << "an error nothing in the game handled";
    // Rethrowing is the way to reach the exception's own message from an exception_ptr. An
    // exception not derived from std::exception leaves the general text as it is, and a message
    // too long for `what` is cut.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            text << ": " << error.what();
        } catch (...) {
        }
    }
    writeCrashReport(text.view(), nullptr);
    exitAfterReport();
}

// Does not return: if it did, abort() would restore the default action and raise SIGABRT again,
// and the process would end by that signal and not with the exit status used here.
void crashAbortHandler(int) noexcept {
    writeCrashReport("the game stopped itself (abort)", nullptr);
    exitAfterReport();
}

void crashPurecallHandler() noexcept {
    writeCrashReport("pure virtual function call", nullptr);
    exitAfterReport();
}

}  // namespace morvath::plat

// A pure virtual call ends in the crash report while the handlers are installed; otherwise it
// fails as the run-time library's own does.
extern "C" void __cxa_pure_virtual() {
    // crashPurecallHandler does not return, so the lines below run only when no log is installed.
    if (morvath::plat::installedLog.load() != nullptr) morvath::plat::crashPurecallHandler();
    static constexpr char kMessage[] = "pure virtual method called\n";
    // The length leaves out the terminating zero byte.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::terminate();
}
