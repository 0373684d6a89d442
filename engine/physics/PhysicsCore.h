// The process-wide physics core: the simulation settings every physics scene copies, the error
// reporting of the physics SDK and the physics-material cache. Created with the engine context
// before the window exists and destroyed last at process exit, after every scene.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/vec3.hpp>

namespace OrbEngine {

class PhysicsMaterial;

class PhysicsCore {
public:
    PhysicsCore();
    ~PhysicsCore();
    PhysicsCore(const PhysicsCore&) = delete;
    PhysicsCore& operator=(const PhysicsCore&) = delete;

    // The core the engine context created (the first one alive), or null when there is none.
    static PhysicsCore* current();

    glm::vec3 gravity{0.0f, -9.81f, 0.0f}; // m/s²
    float fixedTimeStep = 1.0f / 60.0f;    // seconds
    uint32_t solverPositionIterations = 8;
    uint32_t solverVelocityIterations = 4; // the Bullet solver has one iteration count: the first

private:
};

// The name an SDK error report carries for its code ("Warning", "Invalid Parameter", ...).
const char* physicsErrorCodeName(int code);

} // namespace OrbEngine
