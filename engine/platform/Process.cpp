#include "engine/platform/Process.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#if defined(_WIN32)
#ifndef NOMINMAX // MinGW-w64's C++ headers define it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <process.h>
#include <windows.h>
#else
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace OrbEngine::Process {

#if defined(_WIN32)

namespace {

std::wstring widen(const std::string& text) {
    if (text.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// One argument of a command line, quoted so that the C runtime's parser gives it back unchanged:
// backslashes are literal except before a quote, where they and the quote are escaped.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    if (!commandLine.empty())
        commandLine += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        commandLine.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

} // namespace

int currentId() {
    return _getpid();
}

std::filesystem::path executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void setEnvironment(const std::string& name, const std::string& value) {
    // The C runtime's copy of the environment cannot hold an empty value (one removes the
    // variable there), the system's can, and children are started from the system's.
    _putenv_s(name.c_str(), value.c_str());
    if (value.empty())
        SetEnvironmentVariableW(widen(name).c_str(), L"");
}

void unsetEnvironment(const std::string& name) {
    _putenv_s(name.c_str(), ""); // removes it from both copies
}

struct ChildProcess::Native {
    HANDLE process = nullptr;
    HANDLE output = nullptr; // read end of the child's output pipe
    bool waited = false;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           bool mergeStderr) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof inheritable;
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nullInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, 0, nullptr);
    // Our standard error, when the child shares it, as a handle of its own that can be inherited
    // (the one we were given need not be).
    HANDLE errorCopy = nullptr;
    if (!mergeStderr) {
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        if (error && error != INVALID_HANDLE_VALUE)
            DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &errorCopy, 0, TRUE,
                            DUPLICATE_SAME_ACCESS);
    }

    std::wstring commandLine;
    appendQuoted(commandLine, widen(program));
    for (const auto& a : args)
        appendQuoted(commandLine, widen(a));

    // The child inherits its three standard handles and nothing else: every other inheritable
    // handle of this process (another child's pipe, a caller's file) would otherwise go with it,
    // and a pipe a child holds open never reports its end.
    HANDLE inherited[3];
    DWORD inheritedCount = 0;
    for (const HANDLE handle : {nullInput, writeEnd, errorCopy})
        if (handle && handle != INVALID_HANDLE_VALUE)
            inherited[inheritedCount++] = handle;
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<unsigned char> listStorage(listSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listStorage.data());
    const bool listReady =
        InitializeProcThreadAttributeList(attributes, 1, 0, &listSize) &&
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  inheritedCount * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullInput;
    startup.StartupInfo.hStdOutput = writeEnd;
    startup.StartupInfo.hStdError = mergeStderr ? writeEnd : errorCopy;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION info{};
    // No application name: the first word of the command line names the program, and ".exe" is
    // added when it has no extension.
    const BOOL created = listReady && CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                                     EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                                     &startup.StartupInfo, &info);
    if (listReady)
        DeleteProcThreadAttributeList(attributes);
    CloseHandle(writeEnd);
    if (nullInput != INVALID_HANDLE_VALUE)
        CloseHandle(nullInput);
    if (errorCopy)
        CloseHandle(errorCopy);
    if (!created) {
        CloseHandle(readEnd);
        return;
    }
    CloseHandle(info.hThread);
    native = std::make_unique<Native>();
    native->process = info.hProcess;
    native->output = readEnd;
    childId = static_cast<int>(info.dwProcessId);
}

ChildProcess::~ChildProcess() {
    if (!native)
        return;
    if (!native->waited) {
        kill();
        wait();
    }
    CloseHandle(native->process);
}

bool ChildProcess::readOutput(std::string& output, int waitMilliseconds) {
    if (!native || !native->output)
        return false;
    // Anonymous pipes cannot be waited on: look every few milliseconds until the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(native->output, nullptr, 0, nullptr, &available, nullptr))
            return false; // every writer has closed its end
        if (available > 0) {
            char buffer[4096];
            DWORD n = 0;
            if (!ReadFile(native->output, buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr) ||
                n == 0)
                return false;
            output.append(buffer, n);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return true;
        Sleep(10);
    }
}

// The code Windows ends a process with on Ctrl+C: an error status, so wait() reports a killed
// child as one that did not exit by itself.
constexpr DWORD KilledExitCode = 0xC000013Au;

void ChildProcess::kill() {
    if (native && !native->waited)
        TerminateProcess(native->process, KilledExitCode);
}

ExitStatus ChildProcess::wait() {
    ExitStatus status;
    if (!native || native->waited)
        return status;
    if (native->output) {
        CloseHandle(native->output);
        native->output = nullptr;
    }
    WaitForSingleObject(native->process, INFINITE);
    native->waited = true;
    DWORD code = 0;
    if (!GetExitCodeProcess(native->process, &code))
        return status;
    // A process ended by an unhandled exception exits with the exception's code, a system
    // NTSTATUS of error severity (0xC0000005 for an access violation). exit(-1) gives 0xFFFFFFFF,
    // whose customer bit is set: an ordinary exit code.
    if ((code & 0xE0000000u) == 0xC0000000u) {
        status.signal = static_cast<int>(code);
    } else {
        status.exited = true;
        status.exitCode = static_cast<int>(code);
    }
    return status;
}

#else // POSIX

int currentId() {
    return static_cast<int>(getpid());
}

std::filesystem::path executablePath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

void setEnvironment(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
    unsetenv(name.c_str());
}

struct ChildProcess::Native {
    int output = -1; // read end of the child's output pipe
    bool waited = false;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           bool mergeStderr) {
    // Close-on-exec, so that no other child started meanwhile (from another thread) keeps an end.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(pipeFds[1], STDOUT_FILENO);
        if (mergeStderr)
            dup2(pipeFds[1], STDERR_FILENO);
        // The three standard descriptors and nothing else, as on Windows: a descriptor of ours
        // the child kept (a caller's pipe without close-on-exec) would never report its end.
        close_range(3, ~0u, 0);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return;
    }
    native = std::make_unique<Native>();
    native->output = pipeFds[0];
    childId = static_cast<int>(pid);
}

ChildProcess::~ChildProcess() {
    if (native && !native->waited) {
        kill();
        wait();
    }
}

bool ChildProcess::readOutput(std::string& output, int waitMilliseconds) {
    if (!native || native->output < 0)
        return false;
    pollfd pfd{native->output, POLLIN, 0};
    if (poll(&pfd, 1, waitMilliseconds) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = read(native->output, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

void ChildProcess::kill() {
    if (native && !native->waited) // once waited for, the id may belong to another process
        ::kill(static_cast<pid_t>(childId), SIGKILL);
}

ExitStatus ChildProcess::wait() {
    ExitStatus status;
    if (!native || native->waited)
        return status;
    if (native->output >= 0) {
        close(native->output);
        native->output = -1;
    }
    int result = 0;
    waitpid(static_cast<pid_t>(childId), &result, 0);
    native->waited = true;
    if (WIFEXITED(result)) {
        status.exited = true;
        status.exitCode = WEXITSTATUS(result);
    } else if (WIFSIGNALED(result)) {
        status.signal = WTERMSIG(result);
    }
    return status;
}

#endif

} // namespace OrbEngine::Process
