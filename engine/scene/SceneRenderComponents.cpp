// Creation of the components that draw: mesh renderers and the skybox.
#include "engine/assets/MeshVertices.h"
#include "engine/core/ResourceManager.h"
#include "engine/renderer/Environment.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/VertexArray.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"

namespace OrbEngine {

namespace {

ResourceManager& resources() {
    return ResourceManager::current();
}

// Every node with geometry when no names are given; otherwise the named nodes that have
// geometry, in the order given. An unknown name is fatal (naming mesh and node).
std::vector<uint32_t> selectNodes(const MeshVertices& mesh, const std::vector<std::string>& names) {
    std::vector<uint32_t> selected;
    if (names.empty()) {
        for (uint32_t i = 0; i < mesh.nodes.size(); ++i)
            if (!mesh.nodes[i].subMeshes.empty())
                selected.push_back(i);
        return selected;
    }
    for (const std::string& name : names) {
        const uint32_t index = mesh.nodeIndex(name);
        if (!mesh.nodes[index].subMeshes.empty())
            selected.push_back(index);
    }
    return selected;
}

} // namespace

MeshRendererComponent& Scene::createComponent(Entity entity, const MeshRendererDesc& desc) {
    MeshRendererComponent component;
    component.entity = entity;
    if (!desc.mesh.empty()) {
        component.mesh = resources().get<MeshVertices>(desc.mesh);
        component.meshNodes = {0};
    } else {
        component.mesh = resources().get<MeshVertices>(desc.assetFile);
        component.meshNodes = selectNodes(*component.mesh, desc.meshNodes);
    }
    if (!desc.material.empty())
        component.material = resources().get<Material>(desc.material);
    component.castShadows = desc.castShadows;
    return components->add(std::move(component));
}

AnimatedMeshRendererComponent& Scene::createComponent(Entity entity, const AnimatedMeshRendererDesc& desc) {
    AnimatedMeshRendererComponent component;
    component.entity = entity;
    MeshVertices* mesh = resources().get<MeshVertices>(desc.assetFile);
    if (mesh->animations.empty())
        FatalError("Mesh does not contain any Animations");
    component.mesh = mesh;
    component.meshNodes = selectNodes(*mesh, desc.meshNodes);
    if (!desc.material.empty())
        component.material = resources().get<Material>(desc.material);
    component.castShadows = desc.castShadows;
    component.isPlaying = desc.autoPlay;
    component.loop = desc.loop;
    component.animationSpeed = desc.animationSpeed;
    if (!desc.animation.empty()) {
        auto clip = mesh->animations.find(desc.animation);
        if (clip == mesh->animations.end())
            FatalError("Mesh \"" + mesh->name + "\" has no animation named \"" + desc.animation + "\"");
        component.animation = &clip->second;
    } else {
        component.animation = &mesh->animations.at(mesh->animationOrder.front());
    }

    component.skinnedVertexArray = std::make_unique<VertexArray>();
    auto skinned =
        std::make_shared<VertexBuffer>(mesh->vertices.size() * sizeof(Vertex), VertexBuffer::Usage::Dynamic);
    skinned->setLayout(mesh->vertexArray->vertexBuffers.front()->layout);
    component.skinnedVertexArray->addVertexBuffer(skinned);
    component.skinnedVertexArray->shareIndexBuffer(mesh->vertexArray->indexBuffer,
                                                   mesh->vertexArray->indexCount);
    component.boneMatrices.assign(mesh->boneOffsets.size(), glm::mat4(0.0f));
    if (!desc.autoPlay)
        applyBindPose(component);
    return components->add(std::move(component));
}

SkyboxComponent& Scene::createComponent(Entity entity, const SkyboxDesc& desc) {
    SkyboxComponent component;
    component.entity = entity;
    const EnvironmentMaps maps = createEnvironmentMaps(desc.hdriPath);
    component.irradianceMap = maps.irradiance;
    component.prefilterMap = maps.prefilter;
    component.intensity = desc.intensity;
    component.lod = desc.lod;
    return components->add(std::move(component));
}

UiCanvasComponent& Scene::createCanvas(Entity entity, const pugi::xml_node& element) {
    UiCanvasComponent component;
    component.entity = entity;
    component.load(element);
    return components->add(std::move(component));
}

} // namespace OrbEngine
