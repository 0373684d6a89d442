// The process-wide physics core: created with the engine context before the window exists and
// destroyed last at process exit.
#pragma once

namespace OrbEngine {

class PhysicsCore {
public:
    PhysicsCore();
    ~PhysicsCore();

    float fixedTimeStep = 1.0f / 60.0f; // seconds
};

} // namespace OrbEngine
