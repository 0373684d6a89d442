// The process layer: what children write and how they end, the null standard input they get, the
// environment and the handles they inherit, stopping them, and the path of this executable. The
// children are orb-process-probe, so every case runs the same on Linux and on Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>

#include <poll.h>
#include <unistd.h>
#endif

#include "engine/platform/Process.h"
#include "tests/support/Process.h"

using namespace OrbEngine;

namespace {

#if defined(_WIN32)
constexpr int AccessViolation = static_cast<int>(0xC0000005u);
#else
constexpr int AccessViolation = SIGSEGV;
#endif

struct ProbeRun {
    std::string output;
    Process::ExitStatus status;
};

// Runs orb-process-probe to its end (killing it after ten seconds, so a hang fails instead of
// blocking the test).
ProbeRun runProbe(const std::vector<std::string>& actions, bool mergeStderr = true) {
    ProbeRun run;
    Process::ChildProcess child(OrbTest::binPath("orb-process-probe"), actions, mergeStderr);
    EXPECT_TRUE(child.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (child.readOutput(run.output, 100)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still running after ten seconds";
            child.kill();
            break;
        }
    }
    run.status = child.wait();
    return run;
}

// The probe writes line ends as the platform's text mode does.
std::string lines(const std::string& text) {
#if defined(_WIN32)
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
#else
    return text;
#endif
}

struct EndCase {
    std::vector<std::string> actions;
    bool mergeStderr;
    const char* output;
    bool exited;
    int exitCode;
    int signal;
};

TEST(ChildProcess, OutputAndEnd) {
    const EndCase cases[] = {
        {{"out", "out", "exit", "3"}, true, "out\n", true, 3, 0},
        {{"err", "err", "out", "out"}, true, "err\nout\n", true, 0, 0},
        {{"err", "err", "out", "out"}, false, "out\n", true, 0, 0},
        {{"out", "before", "crash"}, true, "before\n", false, -1, AccessViolation},
#if defined(_WIN32)
        // An exit code of -1 is 0xFFFFFFFF on Windows: an exit, not an exception code.
        {{"exit", "-1"}, true, "", true, -1, 0},
#else
        {{"exit", "-1"}, true, "", true, 255, 0},
#endif
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.actions.front() + " " + c.actions.back());
        const ProbeRun run = runProbe(c.actions, c.mergeStderr);
        EXPECT_EQ(run.output, lines(c.output));
        EXPECT_EQ(run.status.exited, c.exited);
        EXPECT_EQ(run.status.exitCode, c.exitCode);
        EXPECT_EQ(run.status.signal, c.signal);
    }
}

// A pipe of this process whose read end reports its end only once every write end is closed,
// in this process and in any child that inherited one. Both ends can be inherited.
struct InheritablePipe {
    InheritablePipe() {
#if defined(_WIN32)
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
#else
        int fds[2];
        EXPECT_EQ(pipe(fds), 0); // no close-on-exec
        readEnd = fds[0];
        writeEnd = fds[1];
#endif
    }
    ~InheritablePipe() {
        closeWriteEnd();
        close(readEnd);
    }
    void closeWriteEnd() {
        close(writeEnd);
    }

    // True when the read end reports its end within `milliseconds`; false while a writer lives.
    bool endsWithin(int milliseconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline) {
#if defined(_WIN32)
            DWORD available = 0;
            if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr))
                return GetLastError() == ERROR_BROKEN_PIPE;
            Sleep(20);
#else
            pollfd pfd{readEnd, POLLIN, 0};
            if (poll(&pfd, 1, 20) > 0) {
                char c = 0;
                return read(readEnd, &c, 1) == 0;
            }
#endif
        }
        return false;
    }

#if defined(_WIN32)
    using Handle = HANDLE;
    static void close(HANDLE& handle) {
        if (handle)
            CloseHandle(handle);
        handle = nullptr;
    }
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
#else
    static void close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int readEnd = -1;
    int writeEnd = -1;
#endif
};

TEST(ChildProcess, InheritsNoHandleButItsStandardOnes) {
    InheritablePipe pipe;
    Process::ChildProcess child(OrbTest::binPath("orb-process-probe"), {"sleep", "5000"});
    ASSERT_TRUE(child.started());
    pipe.closeWriteEnd();
    // Had the sleeping child inherited the write end, the pipe would stay open until it ends.
    EXPECT_TRUE(pipe.endsWithin(2000));
    child.kill();
    child.wait();
}

// This process's standard input becomes a pipe that never ends while the test runs: a child that
// inherited it would wait for its end until killed.
TEST(ChildProcess, StandardInputIsTheNullDevice) {
    InheritablePipe neverEnds;
#if defined(_WIN32)
    const HANDLE savedInput = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, neverEnds.readEnd);
    const ProbeRun run = runProbe({"stdin", "out", "done"});
    SetStdHandle(STD_INPUT_HANDLE, savedInput);
#else
    const int savedInput = dup(STDIN_FILENO);
    dup2(neverEnds.readEnd, STDIN_FILENO);
    const ProbeRun run = runProbe({"stdin", "out", "done"});
    dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
#endif
    EXPECT_EQ(run.output, lines("done\n"));
    EXPECT_TRUE(run.status.exited);
}

TEST(ChildProcess, KillStopsARunningChild) {
    Process::ChildProcess child(OrbTest::binPath("orb-process-probe"), {"out", "started", "sleep", "30000"});
    ASSERT_TRUE(child.started());
    std::string output;
    while (output.empty() && child.readOutput(output, 1000)) {
    }
    EXPECT_EQ(output, lines("started\n"));
    child.kill();
    const Process::ExitStatus status = child.wait();
    EXPECT_FALSE(status.exited);
#if defined(_WIN32)
    EXPECT_EQ(status.signal, static_cast<int>(0xC000013Au));
#else
    EXPECT_EQ(status.signal, SIGKILL);
#endif
}

TEST(ChildProcess, DestroyedWhileRunningLeavesNoProcess) {
    int id = 0;
    {
        Process::ChildProcess child(OrbTest::binPath("orb-process-probe"), {"sleep", "30000"});
        ASSERT_TRUE(child.started());
        id = child.id();
    }
#if defined(_WIN32)
    // Killed and waited for: the id names no process, or one that has ended.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
        CloseHandle(process);
    }
#else
    // Killed and waited for: the id no longer names a process (not even a zombie).
    EXPECT_EQ(::kill(id, 0), -1);
    EXPECT_EQ(errno, ESRCH);
#endif
}

TEST(Process, ChildrenInheritTheEnvironment) {
    const struct {
        const char* value; // null: unset
        const char* seen;
    } cases[] = {{"two words", "two words\n"}, {"", "\n"}, {nullptr, "unset\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            Process::setEnvironment("ORB_PROCESS_TEST", c.value);
        else
            Process::unsetEnvironment("ORB_PROCESS_TEST");
        EXPECT_EQ(runProbe({"env", "ORB_PROCESS_TEST"}).output, lines(c.seen));
    }
}

TEST(Process, ExecutablePathNamesThisProgram) {
    const auto path = Process::executablePath();
    EXPECT_EQ(path.stem(), "orb_tests_process");
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

} // namespace
