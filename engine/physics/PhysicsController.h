// A character controller, owned by a CharacterControllerComponent.
#pragma once

namespace OrbEngine {

class PhysicsController {
public:
    virtual ~PhysicsController() = default;
};

} // namespace OrbEngine
