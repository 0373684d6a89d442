// Scene::render: what one frame hands to the renderer.
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"

namespace OrbEngine {

namespace {

glm::vec3 directionOf(const glm::mat4& world, const glm::vec3& axis) {
    return glm::normalize(glm::mat3(world) * axis);
}

SceneLightData gatherLights(Scene& scene) {
    SceneLightData lights;
    auto& transforms = scene.view<TransformComponent>();

    auto& directional = scene.view<DirectionalLightComponent>();
    if (directional.size() > 0) {
        const DirectionalLightComponent& light = directional[0];
        lights.directional.direction = directionOf(transforms.get(light.entity).worldMatrix, {0, 1, 0});
        lights.directional.color = light.color;
        lights.directional.intensity = light.intensity;
        lights.directional.castShadows = light.castShadows;
    }
    for (const PointLightComponent& light : scene.view<PointLightComponent>()) {
        PointLightData& data = lights.pointLights.emplace_back();
        data.position = glm::vec3(transforms.get(light.entity).worldMatrix[3]);
        data.color = light.color;
        data.intensity = light.intensity;
        data.radius = light.radius;
        data.falloff = light.falloff;
    }
    for (const SpotLightComponent& light : scene.view<SpotLightComponent>()) {
        const glm::mat4& world = transforms.get(light.entity).worldMatrix;
        SpotLightData& data = lights.spotLights.emplace_back();
        data.position = glm::vec3(world[3]);
        data.direction = directionOf(world, {0, -1, 0});
        data.color = light.color;
        data.intensity = light.intensity;
        data.radius = light.radius;
        data.falloff = light.falloff;
        data.innerAngle = light.innerAngle;
        data.outerAngle = light.outerAngle;
    }
    return lights;
}

} // namespace

std::string capsuleOutlineMeshName(float radius, float height) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "ORB_CapsuleMesh_%f_%f", radius, height);
    return buffer;
}

void Scene::render(Renderer& renderer) {
    CameraComponent* primary = nullptr;
    for (CameraComponent& camera : view<CameraComponent>()) {
        if (camera.primary) {
            primary = &camera;
            break;
        }
    }
    if (!primary)
        FatalError("Scene must have a Primary Camera");
    const TransformComponent cameraTransform = get<TransformComponent>(primary->entity);

    const SceneLightData lights = gatherLights(*this);

    EnvironmentData environment;
    auto& skyboxes = view<SkyboxComponent>();
    if (skyboxes.size() > 0) {
        environment.irradianceMap = skyboxes[0].irradianceMap;
        environment.prefilterMap = skyboxes[0].prefilterMap;
        environment.lod = skyboxes[0].lod;
        environment.intensity = skyboxes[0].intensity;
    }

    renderer.scene = this;
    renderer.beginScene(*primary, cameraTransform.worldMatrix, lights, environment);

    auto& transforms = view<TransformComponent>();
    for (MeshRendererComponent& mesh : view<MeshRendererComponent>()) {
        if (mesh.mesh)
            renderer.submitMesh(*mesh.mesh, mesh.meshNodes, mesh.material, mesh.castShadows,
                                transforms.get(mesh.entity).worldMatrix);
    }
    for (AnimatedMeshRendererComponent& mesh : view<AnimatedMeshRendererComponent>()) {
        if (mesh.mesh && mesh.skinnedVertexArray)
            renderer.submitAnimatedMesh(*mesh.mesh, mesh.meshNodes, mesh.material, mesh.castShadows,
                                        transforms.get(mesh.entity).worldMatrix, mesh.boneMatrices,
                                        *mesh.skinnedVertexArray);
    }
    for (UiCanvasComponent& canvas : view<UiCanvasComponent>())
        renderer.submitCanvas(canvas);

    if (Application::get() && Application::get()->debugShowPhysicsColliders)
        submitColliderOutlines(renderer);

    renderer.endScene();
}

} // namespace OrbEngine

namespace OrbEngine {

void Scene::submitColliderOutlines(Renderer& renderer) {
    // Outline meshes arrive with the mesh and physics subsystems.
    (void)renderer;
}

} // namespace OrbEngine
