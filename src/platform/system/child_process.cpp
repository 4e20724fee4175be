#include "platform/system/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace morvath::plat {

namespace {

class SpawnedProcess final : public ChildProcess {
public:
    SpawnedProcess(pid_t pid, const ChildOptions& options)
        : pid_(pid), group_(options.ownProcessGroup), outlivesOwner_(options.outlivesOwner) {}
    ~SpawnedProcess() override {
        if (!reaped_ && !outlivesOwner_) {
            signal(SIGKILL);
            reap(0);
        }
    }

    std::uint32_t id() const override { return static_cast<std::uint32_t>(pid_); }

    bool hasExited() override {
        if (!reaped_) reap(WNOHANG);
        return reaped_;
    }

    std::optional<int> exitCode() const override {
        if (!reaped_ || !WIFEXITED(status_)) return std::nullopt;
        return WEXITSTATUS(status_);
    }

    void terminate(std::uint32_t graceMs) override {
        if (hasExited()) return;
        signal(SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        while (!ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Whatever of the group is left ends now. The child is not reaped before this, so its id
        // (the group's) cannot have passed to another process.
        signal(SIGKILL);
        reap(0);
    }

private:
    void signal(int number) {
        if (group_) ::kill(-pid_, number);
        else ::kill(pid_, number);
    }

    // True once the child has ended, without reaping it.
    bool ended() {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
        return info.si_pid == pid_;
    }

    void reap(int options) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, options);
        if (done == pid_) {
            reaped_ = true;
            status_ = status;
        } else if (done < 0 && errno == ECHILD) {
            reaped_ = true;  // already collected elsewhere; it is gone either way
        }
    }

    pid_t pid_;
    bool group_;
    bool outlivesOwner_;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace

std::unique_ptr<ChildProcess> HostChildLauncher::start(const std::filesystem::path& program,
                                                       std::span<const std::string> arguments,
                                                       const ChildOptions& options) {
    const std::string path = program.string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) envp.push_back(*entry);
    for (const std::string& entry : extraEnvironment_) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    // The log is opened here, close-on-exec: the child gets it only as its two output streams.
    const int log = options.logFile.empty()
                        ? -1
                        : ::open(options.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (log >= 0) {
        // Copied before standard input is opened: the log may itself have become descriptor 0.
        posix_spawn_file_actions_adddup2(&actions, log, 1);
        posix_spawn_file_actions_adddup2(&actions, log, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string folder = program.parent_path().string();
    if (options.inProgramFolder && !folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (log >= 0) ::close(log);
    if (error != 0) return nullptr;
    return std::make_unique<SpawnedProcess>(pid, options);
}

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

bool processRunning(std::uint32_t processId) {
    // Ids the kernel cannot hold (0 names our group, values above INT_MAX wrap negative) run no process.
    if (processId == 0 || processId > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
    // A process of another user answers EPERM: it runs all the same.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

}  // namespace morvath::plat
