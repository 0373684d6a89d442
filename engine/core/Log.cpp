/*
 * Holds the shared logger, created on demand, and the fatal exit path, which logs, flushes, runs
 * the optional hook and pause, then ends the process.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <spdlog/sinks/stdout_color_sinks.h>

namespace OrbEngine {

std::shared_ptr<spdlog::logger> Log::logger;

void Log::init() {
    if (logger)
        return;
    // Registering a second logger under the same name would make spdlog throw, so one already
    // registered is adopted with its own pattern and level.
    if (auto existing = spdlog::get("ORB")) {
        logger = existing;
        return;
    }
    auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
    logger = std::make_shared<spdlog::logger>("ORB", sink);
    logger->set_pattern("[%H:%M:%S][%n][%l]: %v", spdlog::pattern_time_type::local);
    logger->set_level(spdlog::level::info);
    spdlog::register_logger(logger);
}

const std::shared_ptr<spdlog::logger>& Log::getLogger() {
    // Code that runs before the entry point called init() (tests, tools) still gets the logger.
    if (!logger)
        init();
    return logger;
}

namespace {
FatalErrorHook fatalErrorHook = nullptr;
void (*fatalErrorPause)() = nullptr;
} // namespace

void setFatalErrorPause(void (*pause)()) {
    fatalErrorPause = pause;
}

void setFatalErrorHook(FatalErrorHook hook) {
    fatalErrorHook = hook;
}

void FatalError(std::string_view message) {
    auto& log = Log::getLogger();
    log->error("{0}", message);
    log->flush();
    std::fflush(stdout);
    if (fatalErrorHook)
        fatalErrorHook(message);
    if (fatalErrorPause)
        fatalErrorPause();
    // Skips static destructors and atexit handlers, so nothing is torn down in a half-working
    // state; output therefore has to be flushed above.
    std::_Exit(EXIT_FAILURE);
}

} // namespace OrbEngine
