// Lifetime of the OpenGL context and of the GPU objects shared by the whole renderer.
// GPU wrappers that outlive the context (resources cached until process exit) check alive()
// before deleting their GL objects.
#pragma once

namespace OrbEngine::GLContext {

bool alive();
void setAlive(bool value);

// The shared GPU objects belong to the renderer, a layer above: it hands its two routines down
// (the engine context installs them), and until then there are none to make.
void setSharedObjectRoutines(void (*create)(), void (*release)());
// Called by the window right after the context is current, and by the application at shutdown
// while the context still exists.
void createSharedObjects();
void releaseSharedObjects();

} // namespace OrbEngine::GLContext
