// What the renderer draws a frame through: the projection with its depth range, and the
// exposure and bloom the screen pass applies. Plain data; the scene's CameraComponent is one.
#pragma once

#include <glm/mat4x4.hpp>

namespace OrbEngine {

struct RenderCamera {
    float near = 0.1f;  // perspective near plane
    float far = 100.0f; // perspective far plane
    float exposure = 1.0f;
    float bloomIntensity = 1.0f;
    float bloomThreshold = 0.0f;
    glm::mat4 projection{0.0f}; // right-handed, clip-space depth -1..1
};

} // namespace OrbEngine
