// The scene renderer: cascaded directional shadows, a depth pre-pass, a physically based
// forward lighting pass into a floating-point image, the sky, debug overlays, bloom, a final
// screen pass onto the window, and the UI on top. A scene drives it once per frame with
// beginScene, submissions and endScene; submissions are only recorded, identical draws are
// merged into instanced draws, and everything is drawn in endScene. All per-frame containers
// are cleared (not freed) at the end of every frame.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/renderer/RenderCommand.h"
#include "engine/ui/UiBatch.h"

namespace OrbEngine {

class CameraComponent;
class Framebuffer;
class MeshVertices;
class Material;
class Scene;
class Texture2D;
class TextureCube;
class UiCanvasComponent;
class UniformBuffer;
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
    const TextureCube* irradianceMap = nullptr; // null = the default black cube
    const TextureCube* prefilterMap = nullptr;
    float lod = 1.0f;
    float intensity = 0.0f;
};

// Batches are keyed and drawn in this order, every field compared as unsigned. Mirrored
// instances (a negative determinant) wind the other way and are batched apart, after the rest.
struct DrawKey {
    uint32_t vertexArray = 0;
    uint32_t subMeshIndex = 0;
    uint32_t materialId = 0;
    uint32_t mirrored = 0;
    auto operator<=>(const DrawKey&) const = default;
};

struct SkinningJob {
    uint32_t sourceVertexBuffer = 0;
    uint32_t destinationVertexBuffer = 0;
    uint32_t boneInfluenceBuffer = 0;
    uint32_t vertexCount = 0;
};

// A debug line segment drawn for one frame.
struct DebugLine {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    glm::vec3 color{1.0f};
};

// std140 blocks shared with the GLSL sources.
struct CameraDataBlock {
    glm::mat4 viewProjection;
    glm::mat4 projection;
    glm::mat4 view;
    glm::mat4 uiProjection;
    glm::vec4 position;
    float exposure;
    float bloomIntensity;
    float bloomThreshold;
    float unused;
};
static_assert(sizeof(CameraDataBlock) == 288);

struct PointLightEntry {
    glm::vec4 position;
    glm::vec4 color;
    float intensity, radius, falloff, unused;
};
static_assert(sizeof(PointLightEntry) == 48);

struct SpotLightEntry {
    glm::vec4 position;
    glm::vec4 color;
    glm::vec4 direction;
    float intensity, radius, falloff, innerAngle, outerAngle, unused[3];
};
static_assert(sizeof(SpotLightEntry) == 80);

inline constexpr int MaxPointLights = 100;
inline constexpr int MaxSpotLights = 100;

struct LightDataBlock {
    glm::vec4 direction;
    glm::vec4 color;
    float intensity;
    int32_t pointLightCount;
    int32_t spotLightCount;
    float unused;
    PointLightEntry pointLights[MaxPointLights];
    SpotLightEntry spotLights[MaxSpotLights];
};
static_assert(sizeof(LightDataBlock) == 12848);

struct DirShadowDataBlock {
    glm::mat4 lightSpace[4];
    glm::vec4 cascadeFar;
};
static_assert(sizeof(DirShadowDataBlock) == 272);

// One shadow cascade's light volume before its depth range is known: a square of half-width
// `radius` around the centre of the cascade's slice of the view, seen along the light.
struct CascadeVolume {
    glm::mat4 lightView{1.0f}; // looks from the slice's centre + light direction at the centre
    float radius = 0.0f;       // world units, a whole number
    float receiverNear = 0.0f; // depth along the light (from the light view's eye) of the
    float receiverFar = 0.0f;  //   slice's nearest and farthest corner
    float far = 0.0f;          // view distance where the cascade ends
};

// The four cascade volumes for a camera and a light direction (unit length, towards the light).
std::array<CascadeVolume, 4> cascadeVolumes(const glm::mat4& viewProjection, float near, float far,
                                            const glm::vec3& lightDirection);

// The matrix of a cascade whose depth runs from nearDepth to farDepth along the light, with its
// origin snapped to whole shadow-map texels so that shadows do not shimmer as the camera moves.
glm::mat4 cascadeMatrix(const CascadeVolume& volume, float nearDepth, float farDepth, float shadowMapSize);

// The cascade matrices and far distances for a camera and a light direction, each cascade's depth
// padded by 50 units on either side. The renderer starts every frame from these and then fits
// each cascade's depth to the casters that touch it.
DirShadowDataBlock computeCascades(const glm::mat4& viewProjection, float near, float far,
                                   const glm::vec3& lightDirection, float shadowMapSize);

// The world-space bounding sphere (centre, radius) of a skinned sub-mesh: its bind-pose sphere
// carried by each bone matrix (they hold the node and armature transforms) and by none (an
// unweighted vertex keeps its bind pose), all enclosed in one sphere, then placed by `model`.
// Skinned vertices are weighted blends of those carried points, so they stay inside.
glm::vec4 skinnedBounds(const glm::vec4& bindSphere, const std::vector<glm::mat4>& bones,
                        const glm::mat4& model);

// Widths and heights of the seven bloom levels for a window size (never below 1).
std::array<glm::ivec2, 7> bloomLevelSizes(uint32_t width, uint32_t height);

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
    // Adds a line segment to this frame's debug lines (drawn when debug_render_lines is on).
    void drawLine(const glm::vec3& start, const glm::vec3& end, const glm::vec3& color);
    void endScene();

    Scene* scene = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    bool resizePending = true;
    bool rendering = false;

    RenderPass shadowPass, depthPrePass, lightingPass, screenPass, skyPass, bloomDownPass, bloomUpPass,
        uiCirclePass, uiRectPass, uiTextPass, colliderPass, normalsPass, linesPass;
    std::unique_ptr<Material> screenMaterial, skyboxMaterial, colliderMaterial, normalsMaterial,
        emptyMaterial;

    uint32_t shadowMap = 0;     // 2D array texture, 4 layers
    uint32_t shadowSampler = 0; // reads the shadow map with depth comparison (filtered PCF)
    std::array<std::unique_ptr<Texture2D>, 7> bloomTextures;
    std::unique_ptr<UniformBuffer> cameraBuffer, lightBuffer, shadowBuffer;

    std::map<DrawKey, DrawCommand> opaqueBatches;
    std::map<DrawKey, DrawCommand> shadowBatches;
    std::map<DrawKey, std::vector<glm::mat4>> instances;
    std::map<DrawKey, std::vector<glm::mat4>> shadowInstances;
    std::map<DrawKey, DrawCommand> colliderBatches;
    std::map<DrawKey, std::vector<glm::mat4>> colliderInstances;
    std::vector<DebugLine> lines;
    std::vector<SkinningJob> skinningJobs;
    uint32_t prefilterTexture = 0;
    uint32_t irradianceTexture = 0;
    float environmentIntensity = 0.0f;
    bool shadowsEnabled = false;
    std::map<uint32_t, UiBatch> uiBatches;
    glm::mat4 uiProjection{1.0f};
    uint32_t boneBuffer = 0;

    // Framebuffers behind the passes.
    std::unique_ptr<Framebuffer> shadowTarget, depthTarget, sceneTarget, bloomTarget, windowTarget;

    // This frame's culling volumes: submissions outside them are not batched.
    std::array<glm::vec4, 6> frustumPlanes{};
    DirShadowDataBlock cascades{};
    std::array<CascadeVolume, 4> cascadeVolumesOfFrame{};
    // Per cascade, the smallest depth along the light of a shadow caster over its square.
    std::array<float, 4> casterNear{};

    // Submitted and culled instances of the current frame (for statistics).
    uint64_t submittedInstances = 0;
    uint64_t culledInstances = 0;

private:
    void applyResize();
    // Batches one sub-mesh instance; `bounds` is its world-space bounding sphere (centre, radius).
    void recordDraw(const MeshVertices& mesh, uint32_t vertexArray, VertexArray* drawArray,
                    uint32_t subMeshIndex, Material* material, bool castShadows, const glm::mat4& matrix,
                    const glm::vec4& bounds);
    void fitCascadesToCasters();
    void drawSky();
    void drawBloom();
    void drawDebugOverlays();
    void drawUiBatches();
    void createBloomTextures();

    const Scene* lightOverflowReportedFor = nullptr;
    std::unique_ptr<LightDataBlock> lightData;
};

} // namespace OrbEngine
