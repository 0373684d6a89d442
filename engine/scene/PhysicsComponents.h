// Components that put an entity into the physics simulation. A RigidBodyComponent owns the
// entity's physics actor; each collider adds one shape to that actor (colliders and the rigid
// body may be added in either order); a CharacterControllerComponent owns a character
// controller shaped by the entity's box or capsule collider. Sizes and offsets are in the
// entity's local units and are scaled by its transform when the shape is built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace OrbEngine {

class PhysicsActor;
class PhysicsController;
class PhysicsMaterial;
class PhysicsTriangleMesh;
class PhysicsConvexMesh;
class MeshVertices;

// The entity's physics actor: static, dynamic or kinematic (RigidBodyDesc).
class RigidBodyComponent : public Component {
public:
    RigidBodyComponent();
    ~RigidBodyComponent() override;
    RigidBodyComponent(RigidBodyComponent&&) noexcept;
    RigidBodyComponent& operator=(RigidBodyComponent&&) noexcept;

    // Removes the actor from its physics scene and releases it with its shapes.
    void onRemove(Scene& scene) override;

    std::unique_ptr<PhysicsActor> actor;
};

// Removes its own shape from the entity's actor when the entity still has a rigid body.
class ColliderComponent : public Component {
public:
    void onRemove(Scene& scene) override;

    uint32_t shapeId = 0; // 0 while no shape was made
};

// A box shape on the entity's actor.
class BoxColliderComponent : public ColliderComponent {
public:
    PhysicsMaterial* physicsMaterial = nullptr;
    glm::vec3 halfSize{0.5f};
    glm::vec3 offset{0.0f};
    bool trigger = false;
};

// A sphere shape on the entity's actor.
class SphereColliderComponent : public ColliderComponent {
public:
    PhysicsMaterial* physicsMaterial = nullptr;
    float radius = 1.0f;
    glm::vec3 offset{0.0f};
    bool trigger = false;
};

// A capsule shape along the entity's Y axis on its actor.
class CapsuleColliderComponent : public ColliderComponent {
public:
    PhysicsMaterial* physicsMaterial = nullptr;
    float radius = 1.0f;
    float halfHeight = 0.5f;
    glm::vec3 offset{0.0f};
    bool trigger = false;
};

// Mesh colliders get their shape from the cooked mesh of their mesh node. Whoever cooks it
// hands it over with setCookedMesh(); until then the collider has no shape, and a rigid body
// added later attaches it once the cooked mesh is known.
class TriangleColliderComponent : public ColliderComponent {
public:
    // Keeps the cooked mesh (which must outlive the collider) and, when the entity has a rigid
    // body, adds the shape to it now.
    void setCookedMesh(Scene& scene, const PhysicsTriangleMesh& mesh);

    MeshVertices* mesh = nullptr;
    PhysicsMaterial* physicsMaterial = nullptr;
    std::string meshNode;
    bool trigger = false;
    const PhysicsTriangleMesh* cookedMesh = nullptr; // not owned; the mesh node keeps it
};

// The convex hull of a model node's mesh as a shape on the entity's actor.
class ConvexColliderComponent : public ColliderComponent {
public:
    // As TriangleColliderComponent::setCookedMesh.
    void setCookedMesh(Scene& scene, const PhysicsConvexMesh& mesh);

    MeshVertices* mesh = nullptr;
    PhysicsMaterial* physicsMaterial = nullptr;
    std::string meshNode;
    bool trigger = false;
    const PhysicsConvexMesh* cookedMesh = nullptr; // not owned; the mesh node keeps it
};

// A character that walks, steps and slides through the world, shaped by the entity's box or capsule collider
// (PhysicsController).
class CharacterControllerComponent : public Component {
public:
    CharacterControllerComponent();
    ~CharacterControllerComponent() override;
    CharacterControllerComponent(CharacterControllerComponent&&) noexcept;
    CharacterControllerComponent& operator=(CharacterControllerComponent&&) noexcept;

    void onRemove(Scene& scene) override;

    std::unique_ptr<PhysicsController> controller;
};

} // namespace OrbEngine
