/*
 * Wraps one SDK body and the shapes attached to it. The constructor only creates the body; the
 * collider methods then turn sizes and the entity's current scale into a geometry, and all of them
 * pass through attachShape(), which builds the SDK shape, attaches it and files it under a fresh
 * id. addToScene() puts the finished body in the world. The remaining methods forward to the body,
 * which holds the pose and velocity, so nothing is cached here that could go stale.
 */
#include "engine/physics/PhysicsActor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsSceneOwner.h"

namespace OrbEngine {

PhysicsActor::PhysicsActor(PhysicsScene& world, Entity owningEntity, const RigidBodyDesc& desc,
                           const glm::vec3& position, const glm::quat& rotation) {
    entity = owningEntity;
    physicsScene = &world;

    dynamic = desc.dynamic;
    // Both flags are masked with dynamic, so a description that is kinematic but not dynamic gives
    // a plain static actor, and kinematic here implies dynamic.
    kinematic = desc.dynamic && desc.kinematic;
    filterData[0] = desc.dynamic && desc.continuousCollision ? 1u : 0u;

    Sdk::BodyDesc body;
    body.dynamic = desc.dynamic;
    body.pose = Sdk::Pose{position, rotation};
    if (desc.dynamic) {
        body.kinematic = desc.kinematic;
        body.disableGravity = desc.disableGravity;
        body.mass = desc.mass;
        body.linearDamping = desc.linearDrag;
        body.angularDamping = desc.angularDrag;
        body.continuousCollision = desc.continuousCollision;
    }
    this->body = physicsScene->getWorld().createBody(body);
    // Reports and ray filters cast this pointer back to AbstractPhysicsActor to find the entity,
    // so it must lead to a live actor for as long as the body exists.
    this->body->userData = this;
}

// The order is spelled out because members are destroyed in reverse order of declaration, which
// would free the shapes while the body still refers to them.
PhysicsActor::~PhysicsActor() {
    // The body leaves the world and forgets its shapes; the shapes then go without detaching.
    body.reset();
    shapes.clear();
}

void PhysicsActor::addToScene() {
    physicsScene->getWorld().addBody(*body);
}

// Without a scene owner to ask, the scale is 1 on each axis and sizes are used as given.
glm::vec3 PhysicsActor::entityScale() const {
    return physicsScene->owner ? physicsScene->owner->entityScale(entity) : glm::vec3(1.0f);
}

// Builds the SDK shape, attaches it and hands it to the wrapper, which then owns it. The offset is
// used as given, without the entity's scale. On failure the wrapper and any shape made are
// destroyed on return, and the map stays unchanged.
uint32_t PhysicsActor::attachShape(std::unique_ptr<PhysicsShape> wrapper, const Sdk::Geometry& geometry,
                                   const PhysicsMaterial& material, bool trigger, const glm::vec3& offset) {
    std::unique_ptr<Sdk::Shape> shape =
        Sdk::Shape::create(geometry, material.sdkMaterial, trigger, Sdk::Pose{offset, glm::quat(1, 0, 0, 0)});
    if (!shape) {
        ORB_ERROR("Entity {0}: collider left without a shape", entity);
        return 0;
    }
    // The shape count is compared before and after because that is how a body refusing the shape
    // shows: the count stays the same and the caller gets 0.
    const std::size_t before = body->shapeCount();
    body->attachShape(*shape);
    if (body->shapeCount() == before) {
        ORB_ERROR("Entity {0}: collider left without a shape", entity);
        return 0;
    }
    // The raw pointer stays valid after the wrapper moves into the map, since only its owning
    // pointer moves and the object stays where it is.
    shape->userData = wrapper.get();
    wrapper->sdkShape = std::move(shape);
    // Ids are random, so a draw is repeated when it gives 0, which callers read as failure, or an
    // id this actor already uses. Uniqueness holds within one actor only.
    uint32_t id = randomId();
    while (id == 0 || shapes.contains(id))
        id = randomId();
    shapes.emplace(id, std::move(wrapper));
    return id;
}

uint32_t PhysicsActor::addBoxShape(const PhysicsMaterial& material, const glm::vec3& halfSize,
                                   const glm::vec3& offset, bool trigger) {
    Sdk::Geometry geometry;
    geometry.type = Sdk::GeometryType::Box;
    // The absolute value keeps a mirrored entity's box positive: scale (-2, 1, 1) with half size
    // 0.5 on each axis gives (1, 0.5, 0.5).
    geometry.halfExtents = glm::abs(entityScale() * halfSize);
    return attachShape(std::make_unique<PhysicsShapeBox>(), geometry, material, trigger, offset);
}

uint32_t PhysicsActor::addSphereShape(const PhysicsMaterial& material, float radius, const glm::vec3& offset,
                                      bool trigger) {
    const glm::vec3 s = entityScale();
    Sdk::Geometry geometry;
    geometry.type = Sdk::GeometryType::Sphere;
    // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 3)
    // becomes 1.5.
    geometry.radius = radius * std::max({s.x, s.y, s.z});
    return attachShape(std::make_unique<PhysicsShapeSphere>(), geometry, material, trigger, offset);
}

uint32_t PhysicsActor::addCapsuleShape(const PhysicsMaterial& material, float radius, float halfHeight,
                                       const glm::vec3& offset, bool trigger) {
    const glm::vec3 s = entityScale();
    Sdk::Geometry geometry;
    geometry.type = Sdk::GeometryType::Capsule;
    // The capsule stands along Y, so X and Z affect its radius and Y its half height. At scale (2,
    // 3, 1), radius 0.5 and half height 1 become 1 and 3.
    geometry.radius = radius * std::max(s.x, s.z);
    geometry.halfHeight = halfHeight * s.y;
    return attachShape(std::make_unique<PhysicsShapeCapsule>(), geometry, material, trigger, offset);
}

uint32_t PhysicsActor::addTriangleMeshShape(const PhysicsMaterial& material, const PhysicsTriangleMesh& mesh,
                                            bool trigger) {
    Sdk::Geometry geometry;
    geometry.type = Sdk::GeometryType::TriangleMesh;
    geometry.triangleMesh = mesh.sdkMesh.get();
    // The scale travels with the geometry and the mesh data is left untouched, so actors of
    // different scales can share one mesh.
    geometry.meshScale = entityScale();
    return attachShape(std::make_unique<PhysicsShapeTriangleMesh>(), geometry, material, trigger,
                       glm::vec3(0.0f));
}

uint32_t PhysicsActor::addConvexMeshShape(const PhysicsMaterial& material, const PhysicsConvexMesh& mesh,
                                          bool trigger) {
    Sdk::Geometry geometry;
    geometry.type = Sdk::GeometryType::ConvexMesh;
    geometry.convexMesh = mesh.sdkMesh.get();
    geometry.meshScale = entityScale();
    return attachShape(std::make_unique<PhysicsShapeConvexMesh>(), geometry, material, trigger,
                       glm::vec3(0.0f));
}

void PhysicsActor::removeShape(uint32_t shapeId) {
    auto it = shapes.find(shapeId);
    if (it == shapes.end())
        return;
    // Detaching comes first because erasing the entry destroys the wrapper and the SDK shape it
    // owns, which the body would otherwise still refer to.
    body->detachShape(*it->second->sdkShape);
    shapes.erase(it);
}

const PhysicsShape* PhysicsActor::getShape(uint32_t shapeId) const {
    auto it = shapes.find(shapeId);
    return it == shapes.end() ? nullptr : it->second.get();
}

glm::vec3 PhysicsActor::getGlobalPosition() const {
    return body->globalPose().position;
}

glm::quat PhysicsActor::getGlobalRotation() const {
    return body->globalPose().rotation;
}

void PhysicsActor::setGlobalPose(const glm::vec3& position, const glm::quat& rotation) {
    body->setGlobalPose(Sdk::Pose{position, rotation});
}

void PhysicsActor::setKinematicTarget(const glm::vec3& position, const glm::quat& rotation) {
    body->setKinematicTarget(Sdk::Pose{position, rotation});
}

void PhysicsActor::addForce(const glm::vec3& force) {
    body->addForce(force);
}

glm::vec3 PhysicsActor::getLinearVelocity() const {
    return body->linearVelocity();
}

void PhysicsActor::setLinearVelocity(const glm::vec3& velocity) {
    body->setLinearVelocity(velocity);
}

bool PhysicsActor::isSleeping() const {
    return body->isSleeping();
}

} // namespace OrbEngine
