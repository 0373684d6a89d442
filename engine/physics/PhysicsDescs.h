// Creation descriptions of the physics wrappers: a rigid body and a character controller. The
// defaults are the scene file's defaults.
#pragma once

#include <glm/vec3.hpp>

namespace OrbEngine {

// How a rigid body simulates (RigidBodyComponent, PhysicsActor).
struct RigidBodyDesc {
    bool dynamic = false; // false = static actor
    bool kinematic = false;
    bool disableGravity = false;
    float mass = 1.0f;       // kg
    float linearDrag = 0.0f; // per second
    float angularDrag = 0.0f;
    bool continuousCollision = false;
};

// How a character controller moves (CharacterControllerComponent, PhysicsController).
struct CharacterControllerDesc {
    bool hasGravity = true;
    float stepOffset = 0.0f;     // metres
    float stepDownOffset = 0.0f; // metres
    float slopeLimit = 0.0f;     // degrees
};

// The body a character controller moves: a box or a capsule, already scaled to world units,
// placed at its entity's position plus the collider's offset.
struct CharacterShape {
    bool capsule = false;
    glm::vec3 halfExtents{0.5f}; // box, world units
    float radius = 0.5f;         // capsule, world units
    float height = 1.0f;         // the capsule's cylindrical middle, world units
    glm::vec3 centre{0.0f};      // world position of the shape's centre
};

} // namespace OrbEngine
