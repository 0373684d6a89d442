// The scene renderer. A scene drives it once per frame with beginScene, submissions and
// endScene; submissions are only recorded into the frame's data (identical draws merged into
// instanced batches, culled per pass) and everything is drawn in endScene by the passes, in
// order: skinning, shadow cascades, depth pre-pass, lighting, sky, debug overlays, bloom, the
// screen pass onto the window, and the UI on top. Each pass is a small object in passes/ that
// owns its targets and programs and is handed the frame's plain data (FrameData.h). The frame's
// containers are cleared (not freed) at the end of every endScene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/renderer/Cascades.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/RenderBlocks.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/renderer/passes/BloomPass.h"
#include "engine/renderer/passes/DebugPass.h"
#include "engine/renderer/passes/DepthPrePass.h"
#include "engine/renderer/passes/LightingPass.h"
#include "engine/renderer/passes/ScreenPass.h"
#include "engine/renderer/passes/ShadowPass.h"
#include "engine/renderer/passes/SkinningPass.h"
#include "engine/renderer/passes/SkyPass.h"
#include "engine/renderer/passes/UiPass.h"

namespace OrbEngine {

class MeshGeometry;
class Material;
class TextureCube;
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

// The entries the shaders read for one light. Values a shader cannot use are made usable here,
// the one place lights are uploaded, so no light set in a file or in code gives inf or NaN pixels:
// a negative or non-finite intensity, falloff or colour reads as 0, a range as 0.0001, an outer
// angle is kept within (0, pi] and an inner angle below it.
PointLightEntry pointLightEntry(const PointLightData& light);
SpotLightEntry spotLightEntry(const SpotLightData& light);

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

class Renderer {
public:
    // `renderScale` (0.25 to 1) sizes the 3D passes' targets against the window's; the shadow
    // map's layers are `shadowMapResolution` texels square.
    Renderer(uint32_t width, uint32_t height, float renderScale = 1.0f, int32_t shadowMapResolution = 2048);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void beginScene(const RenderCamera& camera, const glm::mat4& cameraWorld, const SceneLightData& lights,
                    const EnvironmentData& environment);
    void submitMesh(MeshGeometry& mesh, const std::vector<uint32_t>& nodes, Material* material,
                    bool castShadows, const glm::mat4& model);
    void submitAnimatedMesh(MeshGeometry& mesh, const std::vector<uint32_t>& nodes, Material* material,
                            bool castShadows, const glm::mat4& model,
                            const std::vector<glm::mat4>& boneMatrices, VertexArray& skinnedVertexArray);
    void submitCanvas(UiCanvasSource& canvas);
    // This frame's UI batch for a z-index, for canvases adding their elements.
    UiBatch& uiBatch(uint32_t zIndex);
    void submitCollider(MeshGeometry& mesh, const glm::mat4& model);
    // Adds a line segment to this frame's debug lines (drawn when debug_render_lines is on).
    void drawLine(const glm::vec3& start, const glm::vec3& end, const glm::vec3& color);
    void endScene();

    // The scene being drawn: only its identity is used (a light overflow is reported once per
    // scene). beginScene is fatal without one.
    const void* scene = nullptr;
    // What the settings and the debug keys switch, read every frame: the application sets them
    // before the scene draws.
    bool bloomEnabled = true;    // enable_bloom
    DebugSwitches debugSwitches; // F1 colliders, F2 normals, debug_render_lines
    uint32_t width = 0;          // of the window
    uint32_t height = 0;
    // Changes the render scale (clamped to 0.25 to 1) from the next frame on. Up to the scale the
    // 3D targets were made for, the passes only draw less or more of them; a larger scale rebuilds
    // them at the next frame (their GL names change).
    void setRenderScale(float scale);
    // The 3D passes draw the bottom-left renderWidth x renderHeight pixels (the window's size times
    // the render scale) of targets targetWidth x targetHeight in size, made for the largest scale
    // asked for so far: a scale that goes down and up again, as the automatic one does, never
    // rebuilds them.
    float renderScale = 1.0f; // set through setRenderScale
    uint32_t renderWidth = 0;
    uint32_t renderHeight = 0;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    bool resizePending = true;
    bool rendering = false;

    FrameData frame;
    std::unique_ptr<UniformBuffer> cameraBuffer, lightBuffer;

    // The passes, in drawing order, and what each reads and writes. This is the one statement
    // of the frame's data flow: endScene runs the passes in this order and hands each what it
    // reads, and applyResize rebuilds the targets in this order and hands the readers the new ones.
    //
    //   pass      reads                                        writes
    //   skinning  bone matrices, source vertices               skinned vertex buffers
    //   shadow    each cascade's casters                       shadow.shadowMap (4 layers)
    //   prePass   opaque batches                               prePass depth
    //   lighting  prePass depth (depth test, light culling),   lighting colour, over the prePass
    //             shadow map, sky cubes, light lists              depth
    //   sky       sky cube, prePass depth                      lighting colour
    //   debug     colliders, opaque batches, lines, depth      lighting colour
    //   bloom     lighting colour                              bloom levels
    //   screen    lighting colour, bloom level 0               the window (below the window's
    //                                                             size: its compose image first)
    //   ui        the frame's UI batches                       the window
    //
    // Each pass owns the targets it writes first; sky and debug draw into lighting's.
    SkinningPass skinning;
    ShadowPass shadow;
    DepthPrePass prePass;
    LightingPass lighting;
    SkyPass sky;
    DebugPass debug;
    BloomPass bloom;
    ScreenPass screen;
    UiPass ui;

    // Submitted and culled instances of the current frame (for statistics).
    uint64_t submittedInstances = 0;
    uint64_t culledInstances = 0;

private:
    void applyResize();
    // renderWidth and renderHeight from the window's size and the render scale, within the targets.
    void updateRenderSize();
    // Batches one sub-mesh instance; `bounds` is its world-space bounding sphere (centre, radius).
    // A mesh with coarser levels is drawn, per pass and cascade, at the coarsest level whose
    // outline stays within half a pixel (or shadow-map texel); `scale` is the largest scale of
    // `matrix`. Casters under two texels across are left out of a cascade.
    void recordDraw(const MeshGeometry& mesh, uint32_t vertexArray, VertexArray* drawArray,
                    uint32_t subMeshIndex, Material* material, bool castShadows, const glm::mat4& matrix,
                    const glm::vec4& bounds, float scale);

    float targetScale = 1.0f; // of the targets' size against the window's
    glm::mat4 uiProjection{1.0f};
    const void* lightOverflowReportedFor = nullptr;
    std::unique_ptr<LightDataBlock> lightData;
};

} // namespace OrbEngine
