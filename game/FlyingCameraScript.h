// A free-flying camera for looking around a scene: click to capture the mouse, Escape to free
// it, W/A/S/D to fly at 10 units per second. Works while its camera is the primary one. The
// game settings' mouse sensitivity and inverted vertical look apply.
#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/NativeScript.h"

namespace Game {

class FlyingCameraScript : public OrbEngine::NativeScript {
public:
    void onUpdate(OrbEngine::Timestep ts) override;

    glm::vec2 lastMousePosition{0.0f};
    float pitch = 0.0f; // radians
    float yaw = 0.0f;   // radians
};

} // namespace Game
