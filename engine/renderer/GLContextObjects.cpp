// The window creates the renderer's shared GPU objects as soon as its context is current.
#include "engine/platform/GLContext.h"
#include "engine/renderer/RenderCommand.h"

namespace OrbEngine::GLContext {

void createSharedObjects() {
    RenderCommand::createSharedObjects();
}
void releaseSharedObjects() {
    RenderCommand::releaseSharedObjects();
}

} // namespace OrbEngine::GLContext
