// What the physics SDK's objects lead back to: every body and character in a physics world
// carries a pointer to one of these as its user data, so a report about any of them finds its
// scene and entity.
#pragma once

#include "engine/core/Entity.h"

namespace OrbEngine {

enum class PhysicsActorKind : int {
    Controller = 0, // a PhysicsController
    RigidBody = 1,  // a PhysicsActor
};

class AbstractPhysicsActor {
public:
    virtual ~AbstractPhysicsActor() = default;
    // Whether this is a rigid body or a character controller.
    virtual PhysicsActorKind getKind() const = 0;

    Entity entity = NullEntity;
};

} // namespace OrbEngine
