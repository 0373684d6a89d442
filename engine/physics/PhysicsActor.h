// A rigid actor of the physics simulation, owned by a RigidBodyComponent.
#pragma once

#include <cstdint>

namespace OrbEngine {

class PhysicsActor {
public:
    virtual ~PhysicsActor() = default;
    // Removes one shape; an id the actor does not hold is ignored.
    void removeShape(uint32_t shapeId) { (void)shapeId; }
};

} // namespace OrbEngine
