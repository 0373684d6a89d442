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
    // Which geometry the shape has (and so which subclass it is).
    virtual PhysicsShapeType getType() const = 0;

    // A trigger reports overlaps and blocks nothing.
    bool isTrigger() const { return sdkShape->isTrigger(); }
    // The shape's offset in its actor's frame, world units.
    glm::vec3 getLocalPosition() const { return sdkShape->localPose().position; }
    // The shape's rotation in its actor's frame.
    glm::quat getLocalRotation() const { return sdkShape->localPose().rotation; }
    // Bounds of the collision geometry in the shape's frame.
    void getLocalBounds(glm::vec3& min, glm::vec3& max) const { sdkShape->localBounds(min, max); }
    // The surface the shape was made with.
    const Sdk::Material& getMaterial() const { return sdkShape->material(); }

    std::unique_ptr<Sdk::Shape> sdkShape;
};

// A box shape.
class PhysicsShapeBox : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::Box; }
    // Half the box's size along each axis, world units (scaled).
    glm::vec3 getHalfExtents() const { return sdkShape->geometry().halfExtents; }
};

// A sphere shape.
class PhysicsShapeSphere : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::Sphere; }
    // World units (scaled).
    float getRadius() const { return sdkShape->geometry().radius; }
};

// Upright along y.
class PhysicsShapeCapsule : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::Capsule; }
    // World units (scaled).
    float getRadius() const { return sdkShape->geometry().radius; }
    // Half the length of the capsule's cylinder, world units (scaled).
    float getHalfHeight() const { return sdkShape->geometry().halfHeight; }
};

// A triangle-mesh shape of a cooked mesh (static and kinematic actors only).
class PhysicsShapeTriangleMesh : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::TriangleMesh; }
    // The scale the cooked mesh is drawn at (the entity's when the shape was made).
    glm::vec3 getScale() const { return sdkShape->geometry().meshScale; }
};

// A convex-hull shape of a cooked mesh.
class PhysicsShapeConvexMesh : public PhysicsShape {
public:
    PhysicsShapeType getType() const override { return PhysicsShapeType::ConvexMesh; }
    // The scale the cooked mesh is drawn at (the entity's when the shape was made).
    glm::vec3 getScale() const { return sdkShape->geometry().meshScale; }
};

} // namespace OrbEngine
