/*
 * Gives the core and the scene default construction, and a step() that runs script updates
 * followed by deferred actions at a fixed rate.
 */
#include "engine/physics/PhysicsCore.h"
#include "engine/physics/PhysicsScene.h"

#include "engine/scene/Scene.h"

namespace OrbEngine {

PhysicsCore::PhysicsCore() = default;
PhysicsCore::~PhysicsCore() = default;

PhysicsScene::PhysicsScene() = default;
PhysicsScene::~PhysicsScene() = default;

bool PhysicsScene::step(float frameTime, Scene& scene) {
    accumulator += frameTime;
    if (accumulator < timeStep)
        return false;
    // At 1/60 s, 0.11 s holds 6 steps and is capped at 4; about 0.043 s stays accumulated.
    int steps = static_cast<int>(accumulator / timeStep);
    if (steps > 4)
        steps = 4;
    for (int i = 0; i < steps; ++i) {
        accumulator -= timeStep;
        scene.forEachScript([this](NativeScript& script) { script.onFixedUpdate(Timestep(timeStep)); });
        scene.runDeferredActions();
    }
    return true;
}

} // namespace OrbEngine
