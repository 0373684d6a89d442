// The physics world of one scene, created with the scene and destroyed with it (after the
// scene's components, whose actors and controllers leave the world in their destructors).
//
// step() runs the fixed steps of one frame: each calls the scripts' onFixedUpdate, runs the
// deferred actions, moves the character controllers, simulates and reports contacts and
// triggers to the scripts; afterwards simulated poses are written into the transforms.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Timestep.h"
#include "engine/physics/bullet/PhysicsSdk.h"
#include "engine/core/Entity.h"

namespace OrbEngine {

class PhysicsController;
class PhysicsSceneOwner;

// When nothing is hit every field is zero or false.
struct RaycastResult {
    bool hit = false;
    Entity entity = NullEntity;
    glm::vec3 position{0.0f}; // world space
    float distance = 0.0f;    // from the origin
};

class PhysicsScene {
public:
    // Reaches the physics core through the engine context.
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    static constexpr int MaxStepsPerFrame = 4;

    // Adds the frame time to the accumulator and runs 0 to MaxStepsPerFrame fixed steps; what
    // is left over is kept up to MaxStepsPerFrame steps' worth (the rest of a long stall is
    // dropped, not caught up). Returns whether a step ran.
    bool step(float frameTime);

    // The closest object along the ray within maxDistance, passing through the entities in
    // `ignore` and through triggers. A zero direction hits nothing. Not re-entrant.
    RaycastResult raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          const std::unordered_set<Entity>& ignore = {});

    // The simulation world (for the engine's own layers and tools).
    Sdk::World& getWorld() { return *world; }

    // The scene this world belongs to; without one, steps run and report to nobody.
    PhysicsSceneOwner* owner = nullptr;

    float timeStep = 1.0f / 60.0f;         // seconds
    glm::vec3 gravity{0.0f, -9.81f, 0.0f}; // m/s², the physics core's
    float accumulator = 0.0f;              // seconds not yet simulated
    // Controllers in creation order; they add and remove themselves.
    std::vector<PhysicsController*> controllers;

private:
    void reportTouches();
    void writeBack();

    std::unique_ptr<Sdk::World> world;
    const std::unordered_set<Entity>* ignoreSet = nullptr; // installed for one raycast
    std::vector<Sdk::TouchEvent> touchScratch;
};

} // namespace OrbEngine
