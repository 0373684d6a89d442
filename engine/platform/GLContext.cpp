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

} // namespace OrbEngine::GLContext
