// The operating system's processes: this process's id, the path of its executable and its
// environment, and child processes whose output is read back (the tests start the game and the
// tools this way). One branch for POSIX systems and one for Windows; nothing above this layer
// sees fork, pipes or process handles.
// A ChildProcess owns the child's handle and the read end of its output; destroying it while the
// child still runs kills the child and waits for it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OrbEngine::Process {

int currentId();

// Full path of this process's executable; empty when the system does not say.
std::filesystem::path executablePath();

// Sets or removes a variable of this process's environment (children started later inherit it).
// An empty value is a value: children see the variable set and empty. (On Windows this process's
// own getenv() then reports it unset: the C runtime there cannot hold an empty variable.)
void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

struct ExitStatus {
    bool exited = false; // ended by returning from main or calling exit
    int exitCode = -1;   // valid when exited
    int signal = 0;      // non-zero when it died or was killed: the signal (POSIX), or the
                         // exception code (Windows; kill() gives 0xC000013A, as Ctrl+C does)
};

class ChildProcess {
public:
    // Starts `program` (a path; on Windows ".exe" may be left out) with `args`. Its standard input
    // is the null device; its standard output, and its standard error when `mergeStderr`, go to a
    // pipe read by readOutput. Otherwise standard error stays this process's. The child inherits
    // no other file or handle of this process.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, bool mergeStderr = true);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return native != nullptr; }
    int id() const { return childId; }

    // Appends what the child writes within `waitMilliseconds` (possibly nothing) to `output`;
    // false once its output has ended.
    bool readOutput(std::string& output, int waitMilliseconds);
    void kill();
    // Stops reading, waits for the child to end and says how it ended. Call once.
    ExitStatus wait();

private:
    struct Native; // the platform's handles of the child and of its output pipe
    std::unique_ptr<Native> native;
    int childId = 0;
};

} // namespace OrbEngine::Process
