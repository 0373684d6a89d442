/*
 * Keeps the table of fuzz targets, which static Registration objects fill before main() runs, and
 * prepares the engine for fuzzing.
 */
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/app/EngineContext.h"
#include "engine/core/Log.h"

namespace OrbFuzz {

namespace {
std::map<std::string, Entry, std::less<>>& targets() {
    // Built on first use, so registrations from other source files work in any static
    // initialisation order.
    static std::map<std::string, Entry, std::less<>> all;
    return all;
}
} // namespace

Registration::Registration(const char* name, Entry entry) {
    targets()[name] = entry;
}

Entry findTarget(std::string_view name) {
    auto it = targets().find(name);
    return it == targets().end() ? nullptr : it->second;
}

void setUp() {
    OrbEngine::Log::init();
    // Millions of inputs would each log their complaint; ORB_FUZZ_LOG=1 keeps the log for
    // looking at one input.
    if (!std::getenv("ORB_FUZZ_LOG"))
        OrbEngine::Log::getLogger()->set_level(spdlog::level::off);
    // The message is copied because the view may not outlive the throw.
    OrbEngine::setFatalErrorHook([](std::string_view message) { throw FatalExit{std::string(message)}; });
    OrbEngine::EngineContext::get();
}

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "orb-fuzz: check failed: %s\n", what);
        // Aborting, unlike throwing FatalExit, cannot be swallowed by guarded().
        std::abort();
    }
}

} // namespace OrbFuzz

#if defined(ORB_LIBFUZZER)
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    OrbFuzz::setUp();
    return 0;
}
#endif
