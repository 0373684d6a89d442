/*
 * Runs a child program to its end or its time limit, gathering output on the way. runProcess
 * alternates between checking the deadline and reading, then lets collectExit turn the child's
 * status into the result's fields.
 */
#include "tests/support/Process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace OrbTest {

std::string binPath(const std::string& name) {
    return (OrbEngine::Process::executablePath().parent_path() / name).string();
}

std::string describeDeath(int signal) {
    char text[64];
#if defined(_WIN32)
    // The code arrives as a signed int, so -1073741819 has to be cast to print as 0xC0000005.
    std::snprintf(text, sizeof text, "exception 0x%08X", static_cast<unsigned>(signal));
    return text;
#else
    std::snprintf(text, sizeof text, "signal %d (", signal);
    return text + std::string(strsignal(signal)) + ")";
#endif
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         double timeoutSeconds, bool mergeStderr) {
    ProcessResult result;
    OrbEngine::Process::ChildProcess child(program, args, mergeStderr);
    // A program that did not start yields the default result: not exited, exit code -1, no signal,
    // not timed out.
    if (!child.started())
        return result;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            child.kill();
            break;
        }
        // The wait passed is capped at 200 ms and by the time left, so 50 ms before the deadline
        // it is 50.
        if (!child.readOutput(result.output, static_cast<int>(std::min<long long>(left.count(), 200))))
            break;
    }
    collectExit(child, result);
    return result;
}

void collectExit(OrbEngine::Process::ChildProcess& child, ProcessResult& result) {
    const OrbEngine::Process::ExitStatus status = child.wait();
    result.exited = status.exited;
    // After a timeout the signal stays 0, because the death came from runProcess's own kill and
    // not from the program.
    if (status.exited)
        result.exitCode = status.exitCode;
    else if (!result.timedOut)
        result.signal = status.signal;
}

} // namespace OrbTest
