/*
 * Derives worldMatrix from either the local fields or the world fields, as the dirty flags direct,
 * and clears both flags. A local change wins when both are set, and the world fields are then
 * overwritten.
 */
#include "engine/scene/TransformComponent.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace OrbEngine {

void TransformComponent::computeLocalMatrix() {
    // With no view angles the matrix is T * Rx * Ry * Rz * S, so a point is scaled first and moved
    // last. Otherwise rotation and scale play no part in it.
    if (viewAngles == glm::vec3(0.0f)) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
        m = glm::rotate(m, rotation.x, glm::vec3(1, 0, 0));
        m = glm::rotate(m, rotation.y, glm::vec3(0, 1, 0));
        m = glm::rotate(m, rotation.z, glm::vec3(0, 0, 1));
        localMatrix = glm::scale(m, scale);
        return;
    }
    // The quaternion constructor expects angles about X, Y and Z, so pitch comes before yaw here.
    const glm::quat q(glm::vec3(viewAngles.y, viewAngles.x, viewAngles.z));
    const glm::vec3 forward = glm::normalize(q * glm::vec3(0, 0, -1));
    // lookAt gives world-to-view; its inverse places the entity itself. Forward must not be
    // parallel to the fixed up vector.
    localMatrix = glm::inverse(glm::lookAtRH(position, position + forward, glm::vec3(0, 1, 0)));
}

void TransformComponent::rebuildWorldFromWorldFields() {
    worldMatrix = glm::translate(glm::mat4(1.0f), worldPosition) * glm::mat4_cast(worldRotationQuat) *
                  glm::scale(glm::mat4(1.0f), worldScale);
}

bool TransformComponent::updateTransform() {
    if (localDirty) {
        worldPosition = position;
        worldRotation = rotation;
        worldRotationQuat = rotationQuat;
        worldScale = scale;
        computeLocalMatrix();
        worldMatrix = localMatrix;
        localDirty = false;
        worldDirty = false;
        return true;
    }
    if (worldDirty) {
        rebuildWorldFromWorldFields();
        worldDirty = false;
        return true;
    }
    return false;
}

// A dirty local value recomputes localMatrix; a moved parent alone reuses it. World values written
// from outside survive only when neither happened, since decomposeWorld replaces them otherwise.
bool TransformComponent::updateTransform(const glm::mat4& parentWorldMatrix, bool parentChanged) {
    if (localDirty) {
        computeLocalMatrix();
    } else if (!parentChanged) {
        if (!worldDirty)
            return false;
        rebuildWorldFromWorldFields();
        worldDirty = false;
        return true;
    }
    worldMatrix = parentWorldMatrix * localMatrix;
    decomposeWorld();
    localDirty = false;
    worldDirty = false;
    return true;
}

void TransformComponent::decomposeWorld() {
    worldPosition = glm::vec3(worldMatrix[3]);
    glm::vec3 columns[3] = {glm::vec3(worldMatrix[0]), glm::vec3(worldMatrix[1]), glm::vec3(worldMatrix[2])};
    worldScale = {glm::length(columns[0]), glm::length(columns[1]), glm::length(columns[2])};
    // A column of zero length stays zero instead of being divided by zero.
    for (int i = 0; i < 3; ++i)
        if (worldScale[i] != 0.0f)
            columns[i] /= worldScale[i];

    // Rotation matrix element m[row][col] = columns[col][row].
    const float m00 = columns[0].x, m11 = columns[1].y, m22 = columns[2].z;
    const float trace = m00 + m11 + m22;
    glm::quat q;
    // Each branch divides by a term kept well away from zero. Identity has trace 3, so s = 0.5 / 2
    // = 0.25 and w = 1.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q.w = 0.25f / s;
        q.x = (columns[1].z - columns[2].y) * s;
        q.y = (columns[2].x - columns[0].z) * s;
        q.z = (columns[0].y - columns[1].x) * s;
    } else if (m00 > m11 && m00 > m22) {
        // A half turn about X has diagonal (1, -1, -1) and trace -1: s = 2 * sqrt(4) = 4, so x = 1
        // and w = 0.
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        q.w = (columns[1].z - columns[2].y) / s;
        q.x = 0.25f * s;
        q.y = (columns[1].x + columns[0].y) / s;
        q.z = (columns[2].x + columns[0].z) / s;
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        q.w = (columns[2].x - columns[0].z) / s;
        q.x = (columns[1].x + columns[0].y) / s;
        q.y = 0.25f * s;
        q.z = (columns[2].y + columns[1].z) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        q.w = (columns[0].y - columns[1].x) / s;
        q.x = (columns[2].x + columns[0].z) / s;
        q.y = (columns[2].y + columns[1].z) / s;
        q.z = 0.25f * s;
    }
    worldRotationQuat = q;
    worldRotation = glm::eulerAngles(q);
}

} // namespace OrbEngine
