/*
 * Keeps one process-wide flag for the context's lifetime and two replaceable function pointers,
 * through which callers can make and free shared objects without knowing the code that does it.
 */
#include "engine/platform/GLContext.h"

namespace OrbEngine::GLContext {

namespace {
bool contextAlive = false;
}

bool alive() {
    return contextAlive;
}

void setAlive(bool value) {
    contextAlive = value;
}

namespace {
void (*createShared)() = nullptr;
void (*releaseShared)() = nullptr;
} // namespace

void setSharedObjectRoutines(void (*create)(), void (*release)()) {
    createShared = create;
    releaseShared = release;
}

void createSharedObjects() {
    // Nothing happens until a routine is installed.
    if (createShared)
        createShared();
}

void releaseSharedObjects() {
    if (releaseShared)
        releaseShared();
}

} // namespace OrbEngine::GLContext
