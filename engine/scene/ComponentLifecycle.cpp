// Out-of-line special members and onRemove hooks of the components that own engine objects.
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/renderer/VertexArray.h"
#include "engine/scene/MeshRendererComponents.h"
#include "engine/scene/PhysicsComponents.h"
#include "engine/scene/Scene.h"

namespace OrbEngine {

AnimatedMeshRendererComponent::AnimatedMeshRendererComponent() = default;
AnimatedMeshRendererComponent::~AnimatedMeshRendererComponent() = default;
AnimatedMeshRendererComponent::AnimatedMeshRendererComponent(AnimatedMeshRendererComponent&&) noexcept =
    default;
AnimatedMeshRendererComponent&
AnimatedMeshRendererComponent::operator=(AnimatedMeshRendererComponent&&) noexcept = default;

void AnimatedMeshRendererComponent::onRemove(Scene&) {
    skinnedVertexArray.reset();
}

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

} // namespace OrbEngine
