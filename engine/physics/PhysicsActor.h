// A rigid actor of the physics simulation, owned by a RigidBodyComponent: static (never moves),
// dynamic (simulated) or dynamic and kinematic (moved by targets). Its shapes come from the
// entity's collider components and are owned here, keyed by random shape ids.
//
// Built outside the world so the entity's colliders can be attached first; addToScene() puts
// it in. The destructor takes it out of the world again, so it must run while the scene's
// PhysicsScene exists (component destruction, including a whole scene's, does).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/AbstractPhysicsActor.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/bullet/PhysicsSdk.h"
#include "engine/physics/PhysicsDescs.h"

namespace OrbEngine {

class PhysicsMaterial;
class PhysicsScene;
class PhysicsTriangleMesh;
class PhysicsConvexMesh;

class PhysicsActor : public AbstractPhysicsActor {
public:
    // Starts at the given world pose. A static body ignores mass, drag, kinematic and gravity
    // settings. Shapes are sized by the entity's scale at the time they are added.
    PhysicsActor(PhysicsScene& physicsScene, Entity entity, const RigidBodyDesc& desc,
                 const glm::vec3& position, const glm::quat& rotation);
    ~PhysicsActor() override;
    PhysicsActor(const PhysicsActor&) = delete;
    PhysicsActor& operator=(const PhysicsActor&) = delete;

    PhysicsActorKind getKind() const override { return PhysicsActorKind::RigidBody; }

    // Puts the actor into its physics scene's world; the scene's rigid body creation does it once the
    // entity's colliders are attached.
    void addToScene();

    // Each returns the new shape's id, or 0 (after an error line) when the size is unusable.
    // Sizes are scaled by the entity's transform scale as it is now.
    uint32_t addBoxShape(const PhysicsMaterial& material, const glm::vec3& halfSize, const glm::vec3& offset,
                         bool trigger);
    // As addBoxShape, for a sphere of `radius`.
    uint32_t addSphereShape(const PhysicsMaterial& material, float radius, const glm::vec3& offset,
                            bool trigger);
    // As addBoxShape, for a capsule along the entity's Y axis: `radius` and the half height of its cylinder.
    uint32_t addCapsuleShape(const PhysicsMaterial& material, float radius, float halfHeight,
                             const glm::vec3& offset, bool trigger);
    // Triangle meshes need a static or kinematic actor. The mesh must outlive the shape.
    uint32_t addTriangleMeshShape(const PhysicsMaterial& material, const PhysicsTriangleMesh& mesh,
                                  bool trigger);
    // A convex hull shape from a cooked mesh, which must outlive the shape.
    uint32_t addConvexMeshShape(const PhysicsMaterial& material, const PhysicsConvexMesh& mesh, bool trigger);
    // Removes one shape; an id the actor does not hold is ignored.
    void removeShape(uint32_t shapeId);
    // The shape with that id, or null.
    const PhysicsShape* getShape(uint32_t shapeId) const;
    // How many shapes the actor holds.
    std::size_t getShapeCount() const { return shapes.size(); }

    // --- For scripts ------------------------------------------------------------------------
    // The actor's position in the world, world units.
    glm::vec3 getGlobalPosition() const;
    // The actor's rotation in the world.
    glm::quat getGlobalRotation() const;
    // Places the actor at once and wakes it.
    void setGlobalPose(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // Kinematic actors: where the actor arrives by the end of the next fixed step, pushing what
    // is in the way.
    void setKinematicTarget(const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // Dynamic, non-kinematic actors: a force (newtons) acting during the next fixed step;
    // wakes the actor.
    void addForce(const glm::vec3& force);
    // World units a second.
    glm::vec3 getLinearVelocity() const;
    // Dynamic actors: sets the velocity, world units a second.
    void setLinearVelocity(const glm::vec3& velocity);
    // Simulated (or kinematic); false for a static actor.
    bool isDynamic() const { return dynamic; }
    // Moved by setKinematicTarget, not by forces.
    bool isKinematic() const { return kinematic; }
    // A dynamic actor at rest that the simulation no longer moves until something wakes it.
    bool isSleeping() const;

    PhysicsScene* physicsScene = nullptr; // not owned
    std::unique_ptr<Sdk::Body> body;
    // Simulation filter words; the first is the collision-detection mode (1 = continuous).
    std::array<uint32_t, 4> filterData{0, 0, 0, 0};
    bool dynamic = false;
    bool kinematic = false;
    std::unordered_map<uint32_t, std::unique_ptr<PhysicsShape>> shapes;

private:
    uint32_t attachShape(std::unique_ptr<PhysicsShape> wrapper, const Sdk::Geometry& geometry,
                         const PhysicsMaterial& material, bool trigger, const glm::vec3& offset);
    glm::vec3 entityScale() const;
};

} // namespace OrbEngine
