// Out-of-line special members and onRemove hooks of the drawing components that own GPU objects.
#include "engine/renderer/VertexArray.h"
#include "engine/ui/UiCanvasComponent.h"
#include "engine/scene/MeshRendererComponents.h"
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

} // namespace OrbEngine
