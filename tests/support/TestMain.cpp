// Test entry point: death tests run in a fresh process ("threadsafe" style), the engine log is
// mirrored to standard error so death-test expectations can match fatal messages, and the engine
// context is created first.
#include <gtest/gtest.h>
#include <spdlog/sinks/stdout_sinks.h>

#include "engine/app/EngineContext.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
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
