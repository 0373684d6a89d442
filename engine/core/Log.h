// The engine's one named logger ("ORB") and the fatal-error routine.
// Log::init() must run before any other output; the logger lives for the whole process and is
// safe to use from any thread. FatalError never returns.
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace OrbEngine {

class Log {
public:
    // Creates the "ORB" logger on standard output (colours only on a terminal) with the
    // "[%H:%M:%S][%n][%l]: %v" pattern. Calling it again keeps the existing logger.
    static void init();
    // The "ORB" logger (ORB_INFO, ORB_WARN and ORB_ERROR write to it); init() must have run.
    static const std::shared_ptr<spdlog::logger>& getLogger();

private:
    static std::shared_ptr<spdlog::logger> logger;
};

// Logs the message at error level, flushes standard output, waits for a key when a person is
// at the console, and ends the process with a failure status.
[[noreturn]] void FatalError(std::string_view message);

// For fuzzing harnesses, which must live through the fatal errors their inputs provoke: when set,
// FatalError calls the hook after logging and flushing. A hook that returns lets FatalError end
// the process as usual. The game and the tools never set one.
using FatalErrorHook = void (*)(std::string_view message);
// Installs the hook (null removes it).
void setFatalErrorHook(FatalErrorHook hook);

// The console's "wait for a key" that FatalError runs before ending the process. The console
// belongs to the platform layer, which core sits below: the engine context installs it when it is
// created (and the application when it is constructed). Until then a fatal error does not wait.
void setFatalErrorPause(void (*pause)());

} // namespace OrbEngine

#define ORB_INFO(...) ::OrbEngine::Log::getLogger()->info(__VA_ARGS__)
#define ORB_WARN(...) ::OrbEngine::Log::getLogger()->warn(__VA_ARGS__)
#define ORB_ERROR(...) ::OrbEngine::Log::getLogger()->error(__VA_ARGS__)
