// Creation of the physics components: rigid bodies, colliders and character controllers.
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"

namespace OrbEngine {

RigidBodyComponent::RigidBodyComponent() = default;
RigidBodyComponent::~RigidBodyComponent() = default;
RigidBodyComponent::RigidBodyComponent(RigidBodyComponent&&) noexcept = default;
RigidBodyComponent& RigidBodyComponent::operator=(RigidBodyComponent&&) noexcept = default;

void RigidBodyComponent::onRemove(Scene&) {
    actor.reset();
}

void ColliderComponent::onRemove(Scene& scene) {
    if (shapeId == 0)
        return;
    if (RigidBodyComponent* body = scene.tryGet<RigidBodyComponent>(entity); body && body->actor)
        body->actor->removeShape(shapeId);
}

CharacterControllerComponent::CharacterControllerComponent() = default;
CharacterControllerComponent::~CharacterControllerComponent() = default;
CharacterControllerComponent::CharacterControllerComponent(CharacterControllerComponent&&) noexcept = default;
CharacterControllerComponent&
CharacterControllerComponent::operator=(CharacterControllerComponent&&) noexcept = default;

void CharacterControllerComponent::onRemove(Scene&) {
    controller.reset();
}


RigidBodyComponent& Scene::createComponent(Entity entity, const RigidBodyDesc&) {
    RigidBodyComponent component;
    component.entity = entity;
    return components->add(std::move(component));
}

BoxColliderComponent& Scene::createComponent(Entity entity, const BoxColliderDesc& desc) {
    BoxColliderComponent component;
    component.entity = entity;
    component.halfSize = desc.halfSize;
    component.offset = desc.offset;
    component.trigger = desc.trigger;
    return components->add(std::move(component));
}

SphereColliderComponent& Scene::createComponent(Entity entity, const SphereColliderDesc& desc) {
    SphereColliderComponent component;
    component.entity = entity;
    component.radius = desc.radius;
    component.offset = desc.offset;
    component.trigger = desc.trigger;
    return components->add(std::move(component));
}

CapsuleColliderComponent& Scene::createComponent(Entity entity, const CapsuleColliderDesc& desc) {
    CapsuleColliderComponent component;
    component.entity = entity;
    component.radius = desc.radius;
    component.halfHeight = desc.halfHeight;
    component.offset = desc.offset;
    component.trigger = desc.trigger;
    return components->add(std::move(component));
}

TriangleColliderComponent& Scene::createComponent(Entity entity, const MeshColliderDesc& desc) {
    TriangleColliderComponent component;
    component.entity = entity;
    component.meshNode = desc.meshNode;
    component.trigger = desc.trigger;
    return components->add(std::move(component));
}

ConvexColliderComponent& Scene::createConvexCollider(Entity entity, const MeshColliderDesc& desc) {
    ConvexColliderComponent component;
    component.entity = entity;
    component.meshNode = desc.meshNode;
    component.trigger = desc.trigger;
    return components->add(std::move(component));
}

CharacterControllerComponent& Scene::createComponent(Entity entity, const CharacterControllerDesc&) {
    CharacterControllerComponent component;
    component.entity = entity;
    return components->add(std::move(component));
}

} // namespace OrbEngine
