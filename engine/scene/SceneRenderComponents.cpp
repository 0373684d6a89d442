// Creation of the components that draw: mesh renderers and the skybox.
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"

namespace OrbEngine {

MeshRendererComponent& Scene::createComponent(Entity entity, const MeshRendererDesc& desc) {
    MeshRendererComponent component;
    component.entity = entity;
    component.castShadows = desc.castShadows;
    return components->add(std::move(component));
}

AnimatedMeshRendererComponent& Scene::createComponent(Entity entity, const AnimatedMeshRendererDesc& desc) {
    AnimatedMeshRendererComponent component;
    component.entity = entity;
    component.castShadows = desc.castShadows;
    component.isPlaying = desc.autoPlay;
    component.loop = desc.loop;
    component.animationSpeed = desc.animationSpeed;
    return components->add(std::move(component));
}

SkyboxComponent& Scene::createComponent(Entity entity, const SkyboxDesc& desc) {
    SkyboxComponent component;
    component.entity = entity;
    component.intensity = desc.intensity;
    component.lod = desc.lod;
    return components->add(std::move(component));
}

} // namespace OrbEngine
