// Runs a program of the build with standard input from the null device and collects its standard
// output, exit status and whether it died from a signal or ran past its time limit.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/Process.h"

namespace OrbTest {

struct ProcessResult {
    std::string output; // standard output and standard error, interleaved
    int exitCode = -1;  // valid when exited
    bool exited = false;
    int signal = 0; // non-zero when killed by a signal
    bool timedOut = false;
};

// `program` is a path; the working directory is the repository root.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         double timeoutSeconds, bool mergeStderr = true);

// Waits for `child` and records how it ended in `result` (exit code, or the signal unless the time
// limit had already been declared).
void collectExit(OrbEngine::Process::ChildProcess& child, ProcessResult& result);

// How a process died, for messages: "signal 11 (Segmentation fault)" on POSIX systems,
// "exception 0xC0000005" on Windows.
std::string describeDeath(int signal);

// Path of an executable in the build's bin folder.
std::string binPath(const std::string& name);

} // namespace OrbTest
