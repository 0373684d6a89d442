// A tiny program for tests that must watch a whole process: it logs like the engine and then
// raises a fatal error with the message given as its argument, with the console pause installed.
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/Console.h"

int main(int argc, char** argv) {
    OrbEngine::Log::init();
    OrbEngine::setFatalErrorPause(OrbEngine::Console::pause); // as the game has it
    ORB_INFO("before");
    OrbEngine::FatalError(argc > 1 ? argv[1] : "probe");
    std::puts("after the fatal error");
    return 0;
}
