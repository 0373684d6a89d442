// A camera. The scene draws through its primary camera: the first CameraComponent in storage
// order whose `primary` flag is set.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/renderer/RenderCamera.h"

namespace OrbEngine {

enum class ProjectionType : int32_t { Perspective = 0, Orthographic = 1 };

// The renderer's part (near, far, exposure, bloom, projection) comes from RenderCamera.
class CameraComponent : public Component, public RenderCamera {
public:
    ProjectionType projectionType = ProjectionType::Perspective;
    float fov = 1.0471976f;  // vertical field of view, radians (60 degrees)
    float orthoSize = 10.0f; // full height of the orthographic view volume
    float orthoNear = -1.0f;
    float orthoFar = 1.0f;
    float aspectRatio = 1.0f; // viewport width / height
    bool primary = false;

    // Right-handed, clip-space depth -1..1.
    void updateProjection();
};

} // namespace OrbEngine
