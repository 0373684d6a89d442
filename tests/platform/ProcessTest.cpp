// The process layer: what children write and how they end, the null standard input they get, the
// environment they inherit, stopping them, and the path of this executable.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include <unistd.h>

#include "engine/platform/Process.h"

using namespace OrbEngine;

namespace {

struct ScriptRun {
    std::string output;
    Process::ExitStatus status;
};

// Runs a shell script to its end (killing it after ten seconds, so a hang fails instead of
// blocking the test).
ScriptRun runScript(const std::string& script, bool mergeStderr = true) {
    ScriptRun run;
    Process::ChildProcess child("/bin/sh", {"-c", script}, mergeStderr);
    EXPECT_TRUE(child.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (child.readOutput(run.output, 100)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still running after ten seconds: " << script;
            child.kill();
            break;
        }
    }
    run.status = child.wait();
    return run;
}

struct EndCase {
    const char* script;
    bool mergeStderr;
    const char* output;
    bool exited;
    int exitCode;
    int signal;
};

TEST(ChildProcess, OutputAndEnd) {
    const EndCase cases[] = {
        {"echo out; exit 3", true, "out\n", true, 3, 0},
        {"echo err >&2; echo out", true, "err\nout\n", true, 0, 0},
        {"echo err >&2; echo out", false, "out\n", true, 0, 0},
        {"echo before; kill -SEGV $$", true, "before\n", false, -1, SIGSEGV},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptRun run = runScript(c.script, c.mergeStderr);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.status.exited, c.exited);
        EXPECT_EQ(run.status.exitCode, c.exitCode);
        EXPECT_EQ(run.status.signal, c.signal);
    }
}

TEST(ChildProcess, StandardInputIsTheNullDevice) {
    // This process's standard input becomes a pipe that never ends while the test runs: a child
    // that inherited it would wait in cat until killed.
    int neverEnds[2];
    ASSERT_EQ(pipe(neverEnds), 0);
    const int savedInput = dup(STDIN_FILENO);
    dup2(neverEnds[0], STDIN_FILENO);
    const ScriptRun run = runScript("cat; echo done");
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    close(neverEnds[0]);
    close(neverEnds[1]);
    EXPECT_EQ(run.output, "done\n");
    EXPECT_TRUE(run.status.exited);
}

TEST(ChildProcess, KillStopsARunningChild) {
    Process::ChildProcess child("/bin/sh", {"-c", "echo started; exec sleep 30"});
    ASSERT_TRUE(child.started());
    std::string output;
    while (output.empty() && child.readOutput(output, 1000)) {
    }
    EXPECT_EQ(output, "started\n");
    child.kill();
    const Process::ExitStatus status = child.wait();
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.signal, SIGKILL);
}

TEST(ChildProcess, DestroyedWhileRunningLeavesNoProcess) {
    int id = 0;
    {
        Process::ChildProcess child("/bin/sh", {"-c", "exec sleep 30"});
        ASSERT_TRUE(child.started());
        id = child.id();
    }
    // Killed and waited for: the id no longer names a process (not even a zombie).
    EXPECT_EQ(::kill(id, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(Process, ChildrenInheritTheEnvironment) {
    Process::setEnvironment("ORB_PROCESS_TEST", "two words");
    EXPECT_EQ(runScript("printf %s \"$ORB_PROCESS_TEST\"").output, "two words");
    Process::unsetEnvironment("ORB_PROCESS_TEST");
    EXPECT_EQ(runScript("printf %s \"${ORB_PROCESS_TEST-unset}\"").output, "unset");
}

TEST(Process, ExecutablePathNamesThisProgram) {
    const auto path = Process::executablePath();
    EXPECT_EQ(path.filename(), "orb_tests_process");
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

} // namespace
