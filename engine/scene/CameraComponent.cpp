/*
 * Rebuilds the projection matrix from the camera's fields; changing one takes effect only at the
 * next call.
 */
#include "engine/scene/CameraComponent.h"

#include <glm/gtc/matrix_transform.hpp>

namespace OrbEngine {

void CameraComponent::updateProjection() {
    if (projectionType == ProjectionType::Perspective) {
        projection = glm::perspectiveRH_NO(fov, aspectRatio, near, far);
        return;
    }
    // orthoSize 10 with aspectRatio 1.5 gives h 5, w 7.5.
    const float h = orthoSize / 2.0f;
    const float w = h * aspectRatio;
    projection = glm::orthoRH_NO(-w, w, -h, h, orthoNear, orthoFar);
}

} // namespace OrbEngine
