// The physics world of one scene, created with the scene and destroyed with it. step() runs the
// fixed steps of one frame.
#pragma once

#include "engine/core/Timestep.h"

namespace OrbEngine {

class Scene;

class PhysicsScene {
public:
    PhysicsScene();
    ~PhysicsScene();

    // Adds the frame time to the accumulator and runs 0 to 4 fixed steps, each preceded by the
    // scripts' onFixedUpdate and the deferred actions. Returns whether a step ran.
    bool step(float frameTime, Scene& scene);

    float timeStep = 1.0f / 60.0f;
    float accumulator = 0.0f;
};

} // namespace OrbEngine
