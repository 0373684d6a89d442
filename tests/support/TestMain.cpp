// Test entry point: death tests run in a fresh process ("threadsafe" style), the engine log is
// mirrored to standard error so death-test expectations can match fatal messages, the engine
// context is created first, and the X display is held for the whole run.
#include <gtest/gtest.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#if !defined(_WIN32)
#include <X11/Xlib.h>
#endif

#include "engine/app/EngineContext.h"
#include "engine/core/Log.h"

namespace {

// An X server started without -noreset (xvfb-run's default, and many CI setups') resets when its
// last client leaves, and a program that connects at that moment fails to open the display. Each
// test program keeps one connection open for its whole run, so nothing it does or starts meets a
// reset; the connection is opened with retries, for a start that falls in one.
void holdDisplay() {
#if !defined(_WIN32)
    if (!std::getenv("DISPLAY"))
        return;
    static Display* held = nullptr;
    for (int attempt = 0; attempt < 50; ++attempt) {
        held = XOpenDisplay(nullptr);
        if (held) {
            std::atexit([] { XCloseDisplay(held); });
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
#endif
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    holdDisplay();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OrbEngine::Log::init();
    auto& logger = OrbEngine::Log::getLogger();
    auto errors = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    errors->set_level(spdlog::level::err);
    logger->sinks().push_back(errors);
    logger->set_pattern("[%H:%M:%S][%n][%l]: %v", spdlog::pattern_time_type::local);
    // As in the game, the engine context exists before anything uses the caches, the physics
    // core or the script registry.
    OrbEngine::EngineContext::get();
    return RUN_ALL_TESTS();
}
