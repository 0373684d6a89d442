// Position, orientation and scale of an entity; every entity has exactly one.
//
// Writers follow one contract: scripts and systems that move an entity write the local values
// (position, rotation with rotationQuat, scale, viewAngles) and set localDirty; the physics
// write-back writes the world values (worldPosition, worldRotation, worldRotationQuat) and sets
// worldDirty. The scene's hierarchy update derives the matrices from whichever changed.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace OrbEngine {

class TransformComponent : public Component {
public:
    glm::vec3 position{0.0f};           // local translation, relative to the parent
    glm::vec3 rotation{0.0f};           // local Euler angles in radians (x about X, y about Y, z about Z)
    glm::quat rotationQuat{1, 0, 0, 0}; // kept in step with rotation by its writers
    glm::vec3 scale{1.0f};
    glm::vec3 viewAngles{0.0f}; // camera-style (yaw, pitch, roll); no effect while all are 0
    glm::vec3 worldPosition{0.0f};
    glm::vec3 worldRotation{0.0f}; // Euler angles of worldRotationQuat
    glm::quat worldRotationQuat{1, 0, 0, 0};
    glm::vec3 worldScale{1.0f};
    glm::mat4 localMatrix{1.0f};
    glm::mat4 worldMatrix{1.0f};
    bool localDirty = true;
    bool worldDirty = false;

    // Root form (entity without parent). Returns whether the world matrix changed.
    bool updateTransform();
    // Child form. Returns whether the world matrix changed.
    bool updateTransform(const glm::mat4& parentWorldMatrix, bool parentChanged);
    // Fills the four world fields from worldMatrix (no skew or perspective).
    void decomposeWorld();

    // Writer helpers: set the local value and mark the transform dirty.
    void setPosition(const glm::vec3& p) {
        position = p;
        localDirty = true;
    }
    // Sets rotation and rotationQuat together.
    void setRotation(const glm::vec3& eulerRadians) {
        rotation = eulerRadians;
        rotationQuat = glm::quat(eulerRadians);
        localDirty = true;
    }

private:
    void computeLocalMatrix();
    void rebuildWorldFromWorldFields();
};

} // namespace OrbEngine
