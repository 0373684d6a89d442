// The physics components (rigid bodies, colliders and character controllers): their creation from
// descriptions, and the readers of their scene-file elements.
// Colliders and the rigid body may come in either order: a rigid body attaches the colliders
// its entity already has, a collider added later attaches itself to the existing rigid body.
#include <algorithm>
#include <memory>
#include <string_view>

#include <pugixml.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/assets/NodePhysicsMeshes.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceManager.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScenePhysics.h"
#include "engine/scene/ScriptCalls.h"

namespace OrbEngine {

// Carries data both ways between a scene's components and its physics world. Step callbacks,
// contact reports and simulated poses find their script or transform by entity. Colliders, rigid
// bodies and character controllers are built from descriptions, filled in by code or by the
// element readers near the end. A collider's shapeId ties it to a shape on the rigid body's actor:
// it is written on attaching, read on removal or mesh replacement, and 0 stands for no shape. A
// character controller has no such late attachment, so its box or capsule collider has to exist
// before it is created.
void ScenePhysics::runFixedUpdate(float timeStep) {
    scene.forEachScript([timeStep](NativeScript& script) {
        callScript(script, "onFixedUpdate", [&] { script.onFixedUpdate(Timestep(timeStep)); });
    });
    // Runs after the loop has ended, so deferred actions take effect when no script is being
    // iterated over, and they see the results of this step's onFixedUpdate calls.
    scene.runDeferredActions();
}

// Tells the target alone, with the other entity as the argument; the other side hears of the
// contact only through a report in which it is the target itself.
void ScenePhysics::report(PhysicsReport kind, Entity target, Entity other) {
    ScriptComponent* component = scene.tryGet<ScriptComponent>(target);
    // A script component may exist without a script object, and plain entities have neither; both
    // cases drop the report silently.
    if (!component || !component->script)
        return;
    // A copy of the pointer: the callback may add components and move the script component.
    std::shared_ptr<NativeScript> script = component->script;
    switch (kind) {
    case PhysicsReport::CollisionEnter:
        callScript(*script, "onCollisionEnter", [&] { script->onCollisionEnter(other); });
        break;
    case PhysicsReport::CollisionExit:
        callScript(*script, "onCollisionExit", [&] { script->onCollisionExit(other); });
        break;
    case PhysicsReport::TriggerEnter:
        callScript(*script, "onTriggerEnter", [&] { script->onTriggerEnter(other); });
        break;
    case PhysicsReport::TriggerExit:
        callScript(*script, "onTriggerExit", [&] { script->onTriggerExit(other); });
        break;
    }
}

// Overwrites the world pose with the simulated one. An entity without a transform is skipped.
void ScenePhysics::writeBodyPose(Entity entity, const glm::vec3& position, const glm::quat& rotation) {
    TransformComponent* transform = scene.tryGet<TransformComponent>(entity);
    if (!transform)
        return;
    transform->worldPosition = position;
    transform->worldRotationQuat = rotation;
    // The Euler angles (in radians) repeat the quaternion, so both forms of the rotation have to
    // be written together or readers of one would see an old pose.
    transform->worldRotation = glm::eulerAngles(rotation);
    transform->worldDirty = true;
}

// Turns the centre of the controller's shape back into the entity's position, undoing the offset
// that was added when the controller was created. With a box offset of (0, 1, 0) and no capsule, a
// centre of (2, 1.5, 0) gives the position (2, 0.5, 0).
void ScenePhysics::writeCharacterCentre(Entity entity, const glm::vec3& centre) {
    TransformComponent* transform = scene.tryGet<TransformComponent>(entity);
    if (!transform)
        return;
    glm::vec3 position = centre;
    if (const auto* box = scene.tryGet<BoxColliderComponent>(entity))
        position -= box->offset;
    if (const auto* capsule = scene.tryGet<CapsuleColliderComponent>(entity))
        position -= capsule->offset;
    transform->worldPosition = position;
    // A controller reports no rotation, so the quaternion stays as it was and the Euler angles are
    // derived from it again.
    transform->worldRotation = glm::eulerAngles(transform->worldRotationQuat);
    transform->worldDirty = true;
}

// Requires a transform, unlike the pose writers above, which tolerate a missing one. It returns
// the transform's scale field, the same one that sizes a character controller.
glm::vec3 ScenePhysics::entityScale(Entity entity) {
    return scene.get<TransformComponent>(entity).scale;
}

// These members are defined here, where PhysicsActor.h is included, so that moving or destroying
// the owned actor is compiled against the complete type.
RigidBodyComponent::RigidBodyComponent() = default;
RigidBodyComponent::~RigidBodyComponent() = default;
RigidBodyComponent::RigidBodyComponent(RigidBodyComponent&&) noexcept = default;
RigidBodyComponent& RigidBodyComponent::operator=(RigidBodyComponent&&) noexcept = default;

// Releases the actor together with its component. From then on actorOf yields null, so colliders
// still on the entity skip the actor when they change or are removed.
void RigidBodyComponent::onRemove(Scene&) {
    actor.reset();
}

// Takes the collider's shape off the actor and leaves the other shapes there. If the rigid body
// went first, its actor is already gone and there is nothing to detach.
void ColliderComponent::onRemove(Scene& scene) {
    if (shapeId == 0)
        return;
    if (RigidBodyComponent* body = scene.tryGet<RigidBodyComponent>(entity); body && body->actor)
        body->actor->removeShape(shapeId);
}

// Defined here for the same reason as those of RigidBodyComponent: the owned PhysicsController has
// to be a complete type.
CharacterControllerComponent::CharacterControllerComponent() = default;
CharacterControllerComponent::~CharacterControllerComponent() = default;
CharacterControllerComponent::CharacterControllerComponent(CharacterControllerComponent&&) noexcept = default;
CharacterControllerComponent&
CharacterControllerComponent::operator=(CharacterControllerComponent&&) noexcept = default;

void CharacterControllerComponent::onRemove(Scene&) {
    controller.reset();
}

namespace {
// Null covers both an entity without a rigid body and a rigid body whose actor is not set, so
// callers need a single test. The pointer is borrowed; the component keeps ownership.
PhysicsActor* actorOf(Scene& scene, Entity entity) {
    RigidBodyComponent* body = scene.tryGet<RigidBodyComponent>(entity);
    return body ? body->actor.get() : nullptr;
}

// Does nothing while the cooked mesh or the material is missing, and then leaves shapeId
// untouched. The two overloads let replaceCookedMesh pick the matching kind of shape from the
// collider's type.
void attachMeshShape(PhysicsActor& actor, TriangleColliderComponent& collider) {
    if (collider.cookedMesh && collider.physicsMaterial)
        collider.shapeId =
            actor.addTriangleMeshShape(*collider.physicsMaterial, *collider.cookedMesh, collider.trigger);
}

void attachMeshShape(PhysicsActor& actor, ConvexColliderComponent& collider) {
    if (collider.cookedMesh && collider.physicsMaterial)
        collider.shapeId =
            actor.addConvexMeshShape(*collider.physicsMaterial, *collider.cookedMesh, collider.trigger);
}

// Swaps the mesh in three steps: drop the old shape, store the new mesh, attach again. With an
// actor and shapeId 3, shape 3 is removed and the id of the new shape takes its place. Without an
// actor only the pointer is stored, and the shape is made when a rigid body is created.
template <typename Collider, typename Mesh>
void replaceCookedMesh(Scene& scene, Collider& collider, const Mesh& mesh) {
    PhysicsActor* actor = actorOf(scene, collider.entity);
    if (actor && collider.shapeId != 0)
        actor->removeShape(collider.shapeId);
    // Cleared before attaching, because attachMeshShape may return without setting an id; the old
    // one would then still name the shape just removed.
    collider.shapeId = 0;
    // Only the address is kept, so the cooked mesh must outlive its use by this collider.
    collider.cookedMesh = &mesh;
    if (actor)
        attachMeshShape(*actor, collider);
}
} // namespace

// May be called again to exchange the mesh. Call it on the component stored in the scene, since
// the new shapeId is written into this very object.
void TriangleColliderComponent::setCookedMesh(Scene& scene, const PhysicsTriangleMesh& cooked) {
    replaceCookedMesh(scene, *this, cooked);
}

void ConvexColliderComponent::setCookedMesh(Scene& scene, const PhysicsConvexMesh& cooked) {
    replaceCookedMesh(scene, *this, cooked);
}

// Stores the component first, then builds the actor, gives it the shapes of the colliders already
// present and lastly adds it to the simulation. The entity must already have a transform.
RigidBodyComponent& Scene::createComponent(Entity entity, const RigidBodyDesc& desc) {
    RigidBodyComponent component;
    component.entity = entity;
    components->add(std::move(component));
    const TransformComponent& transform = get<TransformComponent>(entity);
    // The actor starts from the world pose as it stands in the transform; nothing here brings that
    // pose up to date.
    auto actor = std::make_unique<PhysicsActor>(*physicsScene, entity, desc, transform.worldPosition,
                                                transform.worldRotationQuat);
    // The reference stays valid after the move below, because moving a unique_ptr does not move
    // the actor it points to.
    PhysicsActor& a = *actor;
    get<RigidBodyComponent>(entity).actor = std::move(actor);

    // An entity may carry several kinds of collider; each one present adds its own shape and
    // remembers its own id, which its onRemove needs later.
    if (auto* box = tryGet<BoxColliderComponent>(entity))
        box->shapeId = a.addBoxShape(*box->physicsMaterial, box->halfSize, box->offset, box->trigger);
    if (auto* sphere = tryGet<SphereColliderComponent>(entity))
        sphere->shapeId =
            a.addSphereShape(*sphere->physicsMaterial, sphere->radius, sphere->offset, sphere->trigger);
    if (auto* capsule = tryGet<CapsuleColliderComponent>(entity))
        capsule->shapeId = a.addCapsuleShape(*capsule->physicsMaterial, capsule->radius, capsule->halfHeight,
                                             capsule->offset, capsule->trigger);
    if (auto* triangles = tryGet<TriangleColliderComponent>(entity))
        attachMeshShape(a, *triangles);
    if (auto* convex = tryGet<ConvexColliderComponent>(entity))
        attachMeshShape(a, *convex);
    // Comes after the shapes, so the actor enters the simulation with the colliders found above
    // already on it.
    a.addToScene();
    return get<RigidBodyComponent>(entity);
}

// Fills the component, stores it, and attaches a shape at once if an actor exists. Otherwise the
// copied size, offset, trigger flag and material wait for the rigid body's creation to use them.
BoxColliderComponent& Scene::createComponent(Entity entity, const BoxColliderDesc& desc) {
    BoxColliderComponent component;
    component.entity = entity;
    component.physicsMaterial = getPhysicsMaterial(desc.material);
    component.halfSize = desc.halfSize;
    component.offset = desc.offset;
    component.trigger = desc.trigger;
    // From here on work goes through the stored component: the local one has been moved from, and
    // a shapeId written to it would be lost.
    BoxColliderComponent& stored = components->add(std::move(component));
    if (PhysicsActor* actor = actorOf(*this, entity))
        stored.shapeId =
            actor->addBoxShape(*stored.physicsMaterial, stored.halfSize, stored.offset, stored.trigger);
    return stored;
}

// Follows the same path as the box collider; radius and offset are handed to the actor as
// described, with no scale applied here.
SphereColliderComponent& Scene::createComponent(Entity entity, const SphereColliderDesc& desc) {
    SphereColliderComponent component;
    component.entity = entity;
    component.physicsMaterial = getPhysicsMaterial(desc.material);
    component.radius = desc.radius;
    component.offset = desc.offset;
    component.trigger = desc.trigger;
    SphereColliderComponent& stored = components->add(std::move(component));
    if (PhysicsActor* actor = actorOf(*this, entity))
        stored.shapeId =
            actor->addSphereShape(*stored.physicsMaterial, stored.radius, stored.offset, stored.trigger);
    return stored;
}

// The half height is passed on as it is, whereas the character controller below doubles and scales
// it to get a full height.
CapsuleColliderComponent& Scene::createComponent(Entity entity, const CapsuleColliderDesc& desc) {
    CapsuleColliderComponent component;
    component.entity = entity;
    component.physicsMaterial = getPhysicsMaterial(desc.material);
    component.radius = desc.radius;
    component.halfHeight = desc.halfHeight;
    component.offset = desc.offset;
    component.trigger = desc.trigger;
    CapsuleColliderComponent& stored = components->add(std::move(component));
    if (PhysicsActor* actor = actorOf(*this, entity))
        stored.shapeId = actor->addCapsuleShape(*stored.physicsMaterial, stored.radius, stored.halfHeight,
                                                stored.offset, stored.trigger);
    return stored;
}

// The node's cooked mesh comes from the mesh resource (cooked once per node and kept there); it
// becomes a shape now when the entity has a rigid body, else when the rigid body arrives. Without
// an asset file the collider waits for a cooked mesh from code (setCookedMesh).
TriangleColliderComponent& Scene::createComponent(Entity entity, const MeshColliderDesc& desc) {
    TriangleColliderComponent component;
    component.entity = entity;
    component.physicsMaterial = getPhysicsMaterial(desc.material);
    component.meshNode = desc.meshNode;
    component.trigger = desc.trigger;
    MeshVertices* mesh =
        desc.assetFile.empty() ? nullptr : ResourceManager::current().get<MeshVertices>(desc.assetFile);
    component.mesh = mesh;
    // Stored before the mesh is set, so that setCookedMesh writes the mesh pointer and shapeId
    // into the scene's component instead of a temporary.
    components->add(std::move(component));
    TriangleColliderComponent& stored = get<TriangleColliderComponent>(entity);
    if (mesh)
        stored.setCookedMesh(*this, nodeTriangleMesh(*mesh, desc.meshNode));
    return stored;
}

// Needs a name of its own because triangle and convex colliders share MeshColliderDesc, so
// overloading could not tell them apart. Apart from cooking a convex mesh it works like the
// triangle version, including the wait for setCookedMesh when no asset file is given.
ConvexColliderComponent& Scene::createConvexCollider(Entity entity, const MeshColliderDesc& desc) {
    ConvexColliderComponent component;
    component.entity = entity;
    component.physicsMaterial = getPhysicsMaterial(desc.material);
    component.meshNode = desc.meshNode;
    component.trigger = desc.trigger;
    MeshVertices* mesh =
        desc.assetFile.empty() ? nullptr : ResourceManager::current().get<MeshVertices>(desc.assetFile);
    component.mesh = mesh;
    components->add(std::move(component));
    ConvexColliderComponent& stored = get<ConvexColliderComponent>(entity);
    if (mesh)
        stored.setCookedMesh(*this, nodeConvexMesh(*mesh, desc.meshNode));
    return stored;
}

// Sizes the controller once from the collider found now; code here does not resize it if the
// collider or scale changes later. The box wins when both kinds are present.
CharacterControllerComponent& Scene::createComponent(Entity entity, const CharacterControllerDesc& desc) {
    CharacterControllerComponent component;
    component.entity = entity;
    components->add(std::move(component));
    // Shaped by the entity's box collider, else its capsule collider.
    const TransformComponent& transform = get<TransformComponent>(entity);
    const glm::vec3 s = transform.scale;
    CharacterShape shape;
    glm::vec3 offset(0.0f);
    if (const auto* box = tryGet<BoxColliderComponent>(entity)) {
        shape.capsule = false;
        // The absolute value keeps the extents positive under a mirrored scale: a half size of 0.5
        // with a scale of -2 gives 1.
        shape.halfExtents = glm::abs(box->halfSize * s);
        offset = box->offset;
    } else if (const auto* capsule = tryGet<CapsuleColliderComponent>(entity)) {
        shape.capsule = true;
        // A capsule has one radius, so the larger of the two horizontal scales counts. Radius 0.5
        // and half height 0.5 under scale (2, 3, 1) give radius 1 and height 3.
        shape.radius = capsule->radius * std::max(s.x, s.z);
        shape.height = 2.0f * capsule->halfHeight * s.y;
        offset = capsule->offset;
    } else {
        ORB_ERROR("Entity {0} has a character controller but neither collider", entity);
        FatalError(
            "Cannot create PhysicsController! Entity using Controller must have: BoxColliderComponent or "
            "CapsuleColliderComponent");
    }
    // The offset is added unscaled and unrotated, which lets writeCharacterCentre recover the
    // position by plain subtraction.
    shape.centre = transform.worldPosition + offset;
    auto controller = std::make_unique<PhysicsController>(*physicsScene, entity, desc, shape);
    CharacterControllerComponent& stored = get<CharacterControllerComponent>(entity);
    stored.controller = std::move(controller);
    return stored;
}

namespace {

// With no attributes the body is neither dynamic nor kinematic and has mass 1. As in the other
// readers, the attributes are read even without a scene, but a component is created only with one.
void readRigidBody(ComponentElement& in) {
    RigidBodyDesc d;
    d.dynamic = in.boolean("dynamic", false);
    d.kinematic = in.boolean("kinematic", false);
    d.disableGravity = in.boolean("disable-gravity", false);
    d.mass = in.number("mass", 1.0f);
    d.linearDrag = in.number("linear-drag", 0.0f);
    d.angularDrag = in.number("angular-drag", 0.0f);
    // A missing attribute counts as discrete; any other text than "discrete" turns continuous
    // collision on.
    d.continuousCollision = in.string("collision-detection", "discrete") != "discrete";
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readBoxCollider(ComponentElement& in) {
    BoxColliderDesc d;
    // The default half size describes a cube with edges of length 1 before scaling.
    d.halfSize = in.vector("half-size", "0.5 0.5 0.5");
    d.offset = in.vector("offset", "0 0 0");
    d.trigger = in.boolean("trigger", false);
    d.material = in.string("material", "default-physics-material");
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readSphereCollider(ComponentElement& in) {
    SphereColliderDesc d;
    d.radius = in.number("radius", 1.0f);
    d.offset = in.vector("offset", "0 0 0");
    d.trigger = in.boolean("trigger", false);
    d.material = in.string("material", "default-physics-material");
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readCapsuleCollider(ComponentElement& in) {
    CapsuleColliderDesc d;
    d.radius = in.number("radius", 1.0f);
    d.halfHeight = in.number("half-height", 0.5f);
    d.offset = in.vector("offset", "0 0 0");
    d.trigger = in.boolean("trigger", false);
    d.material = in.string("material", "default-physics-material");
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

// Triangle and convex colliders: the same attributes, cooked differently.
void readMeshCollider(ComponentElement& in) {
    MeshColliderDesc d;
    d.assetFile = in.string("asset-file", "");
    // Without a model the collider would never get a shape (a floor nobody stands on). Mesh
    // colliders made in code may still wait for a mesh cooked there.
    if (d.assetFile.empty()) {
        // The id is taken two levels above the component's element. pugixml returns an empty
        // string when a node or attribute is missing, so the message can be built in any case.
        in.failWith(in.file() + ": entity " + std::to_string(in.entity) + " (id \"" +
                    in.element.parent().parent().attribute("id").value() + "\"): <" + in.element.name() +
                    "> has no asset-file: its collider would have no shape");
        return;
    }
    d.meshNode = in.string("mesh-node", "");
    d.trigger = in.boolean("trigger", false);
    d.material = in.string("material", "default-physics-material");
    // Precedes the scene test, so the model and node name are checked whether or not a collider
    // gets built.
    in.checkModel(d.assetFile, {d.meshNode}, nullptr);
    if (!in.scene)
        return;
    // Wrapped in a string_view to compare the text; name() returns a character pointer, and
    // comparing two of those would compare addresses.
    if (std::string_view(in.element.name()) == "TriangleColliderComponent")
        in.scene->createComponent(in.entity, d);
    else
        in.scene->createConvexCollider(in.entity, d);
}

// Gives no size, since the shape comes from the entity's collider. That collider must already be
// there when this element creates its component.
void readCharacterController(ComponentElement& in) {
    CharacterControllerDesc d;
    d.hasGravity = in.boolean("has-gravity", true);
    d.stepOffset = in.number("step-offset", 0.0f);
    d.stepDownOffset = in.number("step-down-offset", 0.0f);
    d.slopeLimit = in.number("slope-limit", 0.0f);
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

} // namespace

// Both mesh collider names lead to readMeshCollider, which looks at the element name again, so the
// triangle name here and the one compared there must stay equal.
void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<BoxColliderComponent>("BoxColliderComponent", readBoxCollider);
    registry.add<SphereColliderComponent>("SphereColliderComponent", readSphereCollider);
    registry.add<CapsuleColliderComponent>("CapsuleColliderComponent", readCapsuleCollider);
    registry.add<TriangleColliderComponent>("TriangleColliderComponent", readMeshCollider);
    registry.add<ConvexColliderComponent>("ConvexColliderComponent", readMeshCollider);
    registry.add<RigidBodyComponent>("RigidBodyComponent", readRigidBody);
    registry.add<CharacterControllerComponent>("CharacterControllerComponent", readCharacterController);
}

} // namespace OrbEngine
