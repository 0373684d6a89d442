// Scene::render: what one frame hands to the renderer.
#include <algorithm>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ProfilerOverlay.h"

namespace OrbEngine {

namespace {

// Collects a frame's camera, lights, environment, meshes and canvases from the scene's components
// and submits them to the renderer between beginScene and endScene. World matrices are read from
// the transforms as they are, so they have to be current before rendering starts. When the debug
// switch is on, collider outlines are added inside the same frame, using built-in meshes for
// simple shapes and line data derived from the cooked meshes for the others. Those derived meshes
// are kept on the cooked meshes and reused in later frames.
glm::vec3 directionOf(const glm::mat4& world, const glm::vec3& axis) {
    return glm::normalize(glm::mat3(world) * axis);
}

// Copies the light components into plain data for the renderer. Each light's entity needs a
// transform, which supplies its position or direction.
SceneLightData gatherLights(Scene& scene) {
    SceneLightData lights;
    auto& transforms = scene.view<TransformComponent>();

    auto& directional = scene.view<DirectionalLightComponent>();
    if (directional.size() > 0) {
        // One directional light is supported: the first in the view is used and others are
        // ignored. With none, the default values of SceneLightData remain.
        const DirectionalLightComponent& light = directional[0];
        lights.directional.direction = directionOf(transforms.get(light.entity).worldMatrix, {0, 1, 0});
        lights.directional.color = light.color;
        lights.directional.intensity = light.intensity;
        lights.directional.castShadows = light.castShadows;
    }
    for (const PointLightComponent& light : scene.view<PointLightComponent>()) {
        PointLightData& data = lights.pointLights.emplace_back();
        // The fourth column of a world matrix holds its translation.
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
        // A spot light shines along its local -Y axis, so an unrotated one points straight down,
        // while the directional light above passes its local +Y axis as its direction.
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

// Builds the resource name that stands for one capsule size: radius 0.5 and height 2 give
// "ORB_CapsuleMesh_0.500000_2.000000". Sizes that agree to six decimals share a name, and the
// buffer has room for two floats of any magnitude.
std::string capsuleOutlineMeshName(float radius, float height) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "ORB_CapsuleMesh_%f_%f", radius, height);
    return buffer;
}

// A non-null overlay is a canvas from outside the component views; it is submitted after the
// scene's own canvases.
void Scene::render(Renderer& renderer, UiCanvasComponent* overlay) {
    CameraComponent* primary = nullptr;
    for (CameraComponent& camera : view<CameraComponent>()) {
        if (camera.primary) {
            // The first primary camera in the view's order wins; later ones are not looked at.
            primary = &camera;
            break;
        }
    }
    // The lines below dereference the camera, so they rely on FatalError not returning.
    if (!primary)
        FatalError("Scene must have a Primary Camera");
    const TransformComponent cameraTransform = get<TransformComponent>(primary->entity);

    const SceneLightData lights = gatherLights(*this);

    // Stays at its defaults without a skybox; with several, the first one counts.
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
        // A renderer component without a mesh is skipped instead of being an error.
        if (mesh.mesh)
            renderer.submitMesh(*mesh.mesh, mesh.meshNodes, mesh.material, mesh.castShadows,
                                transforms.get(mesh.entity).worldMatrix);
    }
    for (AnimatedMeshRendererComponent& mesh : view<AnimatedMeshRendererComponent>()) {
        // Drawing takes the vertices from the component's own skinned array, so both that and the
        // mesh must exist.
        if (mesh.mesh && mesh.skinnedVertexArray)
            renderer.submitAnimatedMesh(*mesh.mesh, mesh.meshNodes, mesh.material, mesh.castShadows,
                                        transforms.get(mesh.entity).worldMatrix, mesh.boneMatrices,
                                        *mesh.skinnedVertexArray);
    }
    for (UiCanvasComponent& canvas : view<UiCanvasComponent>())
        renderer.submitCanvas(canvas);
    if (overlay)
        renderer.submitCanvas(*overlay);

    // Has to come before endScene, as the outlines are submitted to the frame that is still open.
    if (renderer.debugSwitches.colliders)
        submitColliderOutlines(renderer);

    renderer.endScene();
}

} // namespace OrbEngine

namespace OrbEngine {

// Draws the shapes from component data, whether or not the entity has a rigid body that uses them.
void Scene::submitColliderOutlines(Renderer& renderer) {
    ResourceManager& resources = ResourceManager::current();
    auto& transforms = view<TransformComponent>();
    auto translate = [](const glm::vec3& t) { return glm::translate(glm::mat4(1.0f), t); };
    auto scale = [](const glm::vec3& s) { return glm::scale(glm::mat4(1.0f), s); };

    for (const BoxColliderComponent& box : view<BoxColliderComponent>()) {
        const TransformComponent& t = transforms.get(box.entity);
        // The doubled half size turns into full edge lengths: a half size of 0.5 scales the cube
        // mesh by 1. The entity's own scale comes in through the world matrix.
        renderer.submitCollider(*resources.get<MeshVertices>("ORB_CubeMesh"),
                                translate(box.offset) * t.worldMatrix * scale(2.0f * box.halfSize));
    }
    for (const SphereColliderComponent& sphere : view<SphereColliderComponent>()) {
        const TransformComponent& t = transforms.get(sphere.entity);
        renderer.submitCollider(*resources.get<MeshVertices>("ORB_SphereMesh_16_16"),
                                translate(sphere.offset) * t.worldMatrix * scale(glm::vec3(sphere.radius)));
    }
    for (const CapsuleColliderComponent& capsule : view<CapsuleColliderComponent>()) {
        const TransformComponent& t = transforms.get(capsule.entity);
        // Size is worked into the mesh instead of the matrix, because an uneven scale would
        // distort the round ends. Radius 0.5 and half height 1 under world scale (2, 1, 1) ask for
        // radius 1 and height 2.
        const float radius = capsule.radius * std::max(t.worldScale.x, t.worldScale.z);
        const float height = 2.0f * capsule.halfHeight * t.worldScale.y;
        renderer.submitCollider(*resources.get<MeshVertices>(capsuleOutlineMeshName(radius, height)),
                                translate(t.worldPosition + capsule.offset));
    }
    for (const TriangleColliderComponent& collider : view<TriangleColliderComponent>()) {
        const TransformComponent& t = transforms.get(collider.entity);
        // Such a collider is still waiting for setCookedMesh, so it has no geometry to outline.
        if (!collider.cookedMesh)
            continue;
        const PhysicsTriangleMesh& cooked = *collider.cookedMesh;
        // Built on first use and stored on the cooked mesh, so colliders sharing that mesh share
        // the outline too.
        if (!cooked.debugMesh)
            cooked.debugMesh = createPositionsMesh(cooked.getVertices(), cooked.getIndices());
        renderer.submitCollider(*cooked.debugMesh, scale(t.worldScale) * translate(t.worldPosition));
    }
    for (const ConvexColliderComponent& collider : view<ConvexColliderComponent>()) {
        const TransformComponent& t = transforms.get(collider.entity);
        if (!collider.cookedMesh)
            continue;
        const PhysicsConvexMesh& cooked = *collider.cookedMesh;
        // Cached like the triangle outline, but the positions and indices come from data made for
        // this purpose.
        if (!cooked.debugMesh) {
            const ConvexDebugMeshData& data = cooked.getDebugMeshData();
            cooked.debugMesh = createPositionsMesh(data.positions, data.indices);
        }
        renderer.submitCollider(*cooked.debugMesh, translate(t.worldPosition) * scale(t.worldScale));
    }
}

} // namespace OrbEngine
