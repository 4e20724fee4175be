// The real child processes' options: the log file, the working folder, what the child inherits,
// its process group and whether it outlives its object. (Arguments, exit codes and termination
// are tested with the co-op channel's tests.)
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "fixtures/shell_scripts.h"
#include "fixtures/temp_root.h"
#include "platform/system/child_process.h"

namespace morvath::plat {
namespace {

// An empty log path leaves logFile empty, which the tests of programs that cannot start make use
// of.
ChildOptions optionsOf(std::filesystem::path log, bool inProgramFolder = false, bool ownGroup = false) {
    ChildOptions options;
    options.logFile = std::move(log);
    options.inProgramFolder = inProgramFolder;
    options.ownProcessGroup = ownGroup;
    return options;
}

class ChildProcessOptions : public ::testing::Test {
protected:
    // A script in a folder whose name holds a blank.
    std::filesystem::path script(const std::string& name, const std::string& body) {
        return fixtures::writeShellScript(root, std::filesystem::path("tools dir") / name, body);
    }
    // Starts the program and polls until it has ended. The result is the exit code, nullopt for a
    // child that ended without one, and -1 when nothing was started, so a failed start cannot be
    // mistaken for a death by signal.
    std::optional<int> run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const ChildOptions& options) {
        std::unique_ptr<ChildProcess> child = launcher.start(program, arguments, options);
        EXPECT_TRUE(child);
        // EXPECT_TRUE only records the failure and goes on, so the null pointer has to be caught
        // before the loop uses it.
        if (!child) return -1;
        while (!child->hasExited()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return child->exitCode();
    }
    // The pid a script wrote to `file`, once it is there.
    pid_t pidFrom(const std::filesystem::path& file) {
        // Gives up after 2000 sleeps of a millisecond. If the file is still empty, std::stol
        // throws and the test fails instead of hanging.
        for (int i = 0; i < 2000 && fixtures::readTextFile(file).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return static_cast<pid_t>(std::stol(fixtures::readTextFile(file)));
    }

    fixtures::TempRoot root;
    HostChildLauncher launcher;
};

TEST_F(ChildProcessOptions, TheLogTakesOutputAndErrorsAndIsReplacedWhileInputIsEmpty) {
    const std::filesystem::path program = script("streams.sh", "echo out\necho err >&2\ncat\necho end\n");
    // The old text is longer than the new log, so a log opened without truncation would show its
    // tail after "end".
    const std::filesystem::path log = root.writeText("streams.log", "an older import's log, longer than the new one\n");
    EXPECT_EQ(run(program, {}, optionsOf(log)), 0);
    EXPECT_EQ(fixtures::readTextFile(log), "out\nerr\nend\n") << "cat read /dev/null and ended at once";

    const std::filesystem::path unwritable = root.path() / "no such folder" / "x.log";
    // The exit code is still 0 although the log's folder is missing, so a log problem must not
    // turn into a failed start.
    EXPECT_EQ(run(program, {}, optionsOf(unwritable)), 0) << "a log that cannot be made does not stop the child";
}

TEST_F(ChildProcessOptions, TheChildWorksInItsProgramsFolderWhenAsked) {
    const std::filesystem::path program = script("where.sh", "pwd -P\nprintf '%s\\n' \"$@\"\n");
    const std::filesystem::path log = root.path() / "where.log";
    // pwd -P prints the path with symbolic links resolved, so the expected folder is made
    // canonical too; otherwise a temporary folder reached through a link would not match.
    const std::string folder = std::filesystem::canonical(program.parent_path()).string();
    EXPECT_EQ(run(program, {"--disc", "/media/Disc Images/a.cue"}, optionsOf(log, true)), 0);
    EXPECT_EQ(fixtures::readTextFile(log), folder + "\n--disc\n/media/Disc Images/a.cue\n");
    EXPECT_EQ(run(program, {}, optionsOf(log, false)), 0);
    // The child stays in the starter's working folder. With no arguments printf still runs its
    // format once with an empty string, which gives the second line break.
    EXPECT_EQ(fixtures::readTextFile(log), std::filesystem::current_path().string() + "\n\n");
}

TEST_F(ChildProcessOptions, OnlyTheStandardStreamsReachTheChild) {
    // A descriptor the starter left inheritable, as a toolkit or library might.
    const int leaky = ::open(root.writeText("secret.txt", "x").c_str(), O_RDONLY);
    // A number below 3 would be a standard stream, which the child has anyway, and the check would
    // prove nothing.
    ASSERT_GE(leaky, 3);
    // The script looks for the very number the descriptor has in the starter, since an inherited
    // descriptor keeps its number across fork and exec.
    const std::filesystem::path program = script(
        "fds.sh", "if [ -e /proc/self/fd/" + std::to_string(leaky) + " ]; then echo leaked; else echo closed; fi\n");
    const std::filesystem::path log = root.path() / "fds.log";
    EXPECT_EQ(run(program, {}, optionsOf(log)), 0);
    EXPECT_EQ(fixtures::readTextFile(log), "closed\n");
    ::close(leaky);
}

TEST_F(ChildProcessOptions, AChildKilledByASignalHasNoExitCode) {
    const std::filesystem::path log = root.path() / "x.log";
    EXPECT_EQ(run(script("error.sh", "exit 3\n"), {}, optionsOf(log)), 3);
    // The shell sends the signal to itself ($$), so it never reaches a normal exit and there is no
    // code to report, unlike the plain exit 3 above.
    EXPECT_EQ(run(script("crash.sh", "kill -SEGV $$\n"), {}, optionsOf(log)), std::nullopt);
}

TEST_F(ChildProcessOptions, AProgramThatCannotRunIsNotStarted) {
    const std::filesystem::path notExecutable = root.writeText("tools dir/plain.txt", "#!/bin/sh\n");
    // Here the program's folder is missing as well, so with inProgramFolder set there is no folder
    // to change into.
    EXPECT_FALSE(launcher.start(root.path() / "missing" / "kelvarin", {}, optionsOf({}, true)));
    EXPECT_FALSE(launcher.start(root.path() / "tools dir" / "missing", {}, optionsOf(root.path() / "m.log")));
    // The #! line alone does not make a file runnable; it also needs execute permission.
    EXPECT_FALSE(launcher.start(notExecutable, {}, optionsOf({})));
}

TEST_F(ChildProcessOptions, TerminatingAGroupEndsWhatTheChildStarted) {
    for (const bool ownGroup : {true, false}) {
        SCOPED_TRACE(ownGroup ? "its own group" : "the starter's group");
        const std::filesystem::path pidFile = root.path() / (ownGroup ? "own.pid" : "shared.pid");
        // The script writes its helper's pid to a .tmp file and renames it, so pidFrom never reads
        // half a number. The closing wait keeps the script alive while the groups are compared.
        const std::filesystem::path program =
            script("importer.sh", "sleep 60 &\necho $! > \"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\nwait\n");
        std::unique_ptr<ChildProcess> child =
            launcher.start(program, std::vector<std::string>{pidFile.string()},
                           optionsOf(root.path() / "i.log", false, ownGroup));
        ASSERT_TRUE(child);
        const pid_t helper = pidFrom(pidFile);
        // A group's id is the pid of its leader and a helper inherits its parent's group. The two
        // numbers are therefore equal only if the child was made leader of a new group.
        EXPECT_EQ(::getpgid(helper) == static_cast<pid_t>(child->id()), ownGroup);

        child->terminate(500);
        EXPECT_TRUE(child->hasExited());
        // With an own group the helper must end within the longer limit; in the shared group it
        // must still be running after the shorter one, because only the child itself was
        // terminated.
        EXPECT_EQ(fixtures::processEnds(helper, ownGroup ? 2000 : 200), ownGroup);
        // The surviving helper would otherwise sleep on for up to a minute after the test.
        if (!ownGroup) ::kill(helper, SIGKILL);
    }
}

TEST_F(ChildProcessOptions, AChildThatOutlivesItsOwnerKeepsRunning) {
    ChildOptions options;
    options.outlivesOwner = true;
    std::unique_ptr<ChildProcess> child = launcher.start("/bin/sleep", std::vector<std::string>{"60"}, options);
    ASSERT_TRUE(child);
    const pid_t pid = static_cast<pid_t>(child->id());
    // Destroying the object is the step under test; the pid was copied before because child->id()
    // is gone after it.
    child.reset();
    // Gives a signal sent during destruction time to take effect, so the next check cannot pass
    // merely by being early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Signal 0 delivers nothing and only asks whether the pid exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "still there";
    EXPECT_FALSE(fixtures::processEnds(pid, 0));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST_F(ChildProcessOptions, AProcessRunsUntilItIsReaped) {
    EXPECT_TRUE(processRunning(currentProcessId()));
    EXPECT_FALSE(processRunning(0)) << "0 names no process";
    // As a signed 32-bit pid_t this is -1, and kill() takes 0 and -1 to mean many processes, not a
    // single id.
    EXPECT_FALSE(processRunning(0xFFFFFFFF)) << "an id the kernel cannot hold";
    const pid_t child = ::fork();
    // _exit ends the forked copy at once, without running the test program's exit handlers or
    // flushing its buffers a second time.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // An ended child keeps its pid as a zombie until waitpid collects it, so the check has to come
    // after that call.
    EXPECT_FALSE(processRunning(static_cast<std::uint32_t>(child)));
}

}  // namespace
}  // namespace morvath::plat
