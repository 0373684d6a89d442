// The scene renderer. A scene drives it once per frame with beginScene, submissions and
// endScene; submissions are only recorded and everything is drawn in endScene.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace OrbEngine {

class CameraComponent;
class MeshVertices;
class Material;
class Scene;
class TextureCube;
class UiCanvasComponent;
class VertexArray;

struct DirectionalLightData {
    glm::vec3 direction{0.0f}; // unit length, from the scene towards the light
    float intensity = 0.0f;
    glm::vec3 color{0.0f};
    bool castShadows = false;
};

struct PointLightData {
    glm::vec3 position{0.0f};
    glm::vec3 color{0.0f};
    float intensity = 0.0f;
    float radius = 0.0f;
    float falloff = 0.0f;
};

struct SpotLightData {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f};
    glm::vec3 color{0.0f};
    float intensity = 0.0f;
    float radius = 0.0f;
    float falloff = 0.0f;
    float innerAngle = 0.0f;
    float outerAngle = 0.0f;
};

struct SceneLightData {
    DirectionalLightData directional;
    std::vector<PointLightData> pointLights;
    std::vector<SpotLightData> spotLights;
};

struct EnvironmentData {
    const TextureCube* irradianceMap = nullptr;
    const TextureCube* prefilterMap = nullptr;
    float lod = 1.0f;
    float intensity = 0.0f;
};

class Renderer {
public:
    Renderer(uint32_t width, uint32_t height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void beginScene(const CameraComponent& camera, const glm::mat4& cameraWorld, const SceneLightData& lights,
                    const EnvironmentData& environment);
    void submitMesh(MeshVertices& mesh, const std::vector<uint32_t>& nodes, Material* material,
                    bool castShadows, const glm::mat4& model);
    void submitAnimatedMesh(MeshVertices& mesh, const std::vector<uint32_t>& nodes, Material* material,
                            bool castShadows, const glm::mat4& model,
                            const std::vector<glm::mat4>& boneMatrices, VertexArray& skinnedVertexArray);
    void submitCanvas(UiCanvasComponent& canvas);
    void submitCollider(MeshVertices& mesh, const glm::mat4& model);
    void endScene();

    Scene* scene = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    bool resizePending = true;
    bool rendering = false;
};

} // namespace OrbEngine
