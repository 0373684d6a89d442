// One collision shape of a PhysicsActor, made from one collider component. Sizes are final:
// the collider's values already scaled by the entity's transform when the shape was made.
#pragma once

#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/bullet/PhysicsSdk.h"

namespace OrbEngine {

enum class PhysicsShapeType { Box, Sphere, Capsule, TriangleMesh, ConvexMesh };

class PhysicsShape {
public:
    virtual ~PhysicsShape() = default;
    virtual PhysicsShapeType getType() const = 0;

    bool isTrigger() const { return sdkShape->isTrigger(); }
    glm::vec3 getLocalPosition() const { return sdkShape->localPose().position; }
    glm::quat getLocalRotation() const { return sdkShape->localPose().rotation; }
    // Bounds of the collision geometry in the shape's frame.
    void getLocalBounds(glm::vec3& min, glm::vec3& max) const { sdkShape->localBounds(min, max); }
    const Sdk::Material& getMaterial() const { return sdkShape->material(); }

    std::unique_ptr<Sdk::Shape> sdkShape;
};

class PhysicsShapeBox : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::Box; }
    glm::vec3 getHalfExtents() const { return sdkShape->geometry().halfExtents; }
};

class PhysicsShapeSphere : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::Sphere; }
    float getRadius() const { return sdkShape->geometry().radius; }
};

// Upright along y.
class PhysicsShapeCapsule : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::Capsule; }
    float getRadius() const { return sdkShape->geometry().radius; }
    float getHalfHeight() const { return sdkShape->geometry().halfHeight; }
};

class PhysicsShapeTriangleMesh : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::TriangleMesh; }
    glm::vec3 getScale() const { return sdkShape->geometry().meshScale; }
};

class PhysicsShapeConvexMesh : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::ConvexMesh; }
    glm::vec3 getScale() const { return sdkShape->geometry().meshScale; }
};

} // namespace OrbEngine
