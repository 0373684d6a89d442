// The process-wide engine context: scene manager, resource caches, script registry, physics
// core and the game's random stream. Created lazily on first access (the entry point's script registration),
// before the window exists; destroyed at process exit in creation order, so that scenes release their physics
// objects while the physics core still exists.
#pragma once

#include <memory>

#include "engine/core/Random.h"

namespace OrbEngine {

class SceneManager;
class ResourceManager;
class ScriptRegistry;
class PhysicsCore;

class EngineContext {
public:
    static EngineContext& get();

    std::unique_ptr<SceneManager> sceneManager;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<ScriptRegistry> scriptRegistry;
    std::unique_ptr<PhysicsCore> physics;
    // Every random choice of the game and its scripts draws from here (seeded with runSeed()).
    Random random{runSeed()};

    // Destroys the four members in creation order. Also used by tests that need a fresh context.
    void destroy();

private:
    EngineContext();
    ~EngineContext();
};

} // namespace OrbEngine
