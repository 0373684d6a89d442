// The process-wide engine context: scene manager, resource caches, script registry, physics
// core, audio device and the game's random stream. Created lazily on first access (the entry
// point's script registration), before the window exists; destroyed at process exit in creation
// order, so that scenes release their physics objects and sound voices while the physics core and
// the audio device still exist.
#pragma once

#include <memory>

#include "engine/core/Random.h"

namespace OrbEngine {

class SceneManager;
class ResourceManager;
class ScriptRegistry;
class PhysicsCore;
class AudioDevice;

class EngineContext {
public:
    // The context, created on the first call; lives until process exit.
    static EngineContext& get();

    std::unique_ptr<SceneManager> sceneManager;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<ScriptRegistry> scriptRegistry;
    std::unique_ptr<PhysicsCore> physics;
    // Every random choice of the game and its scripts draws from here (seeded with runSeed()).
    Random& random = gameRandom();
    // Closed until the application opens it.
    std::unique_ptr<AudioDevice> audio;

    // Destroys the five members in creation order. Also used by tests that need a fresh context.
    void destroy();

private:
    EngineContext();
    ~EngineContext();
};

} // namespace OrbEngine
