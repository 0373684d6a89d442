/*
 * Draws a frame in stages: beginScene settles the render size and fills the camera, light and
 * cascade data, the submit calls sort instances into draw lists, and endScene uploads the
 * instances and runs the passes. They share `frame`, from which submission reads the frustum, the
 * cascades and the pixel scale, so meshes must be submitted between beginScene and endScene.
 * Culling and the choice of level of detail happen at submission, before any mesh is drawn. Render
 * targets may be larger than the area drawn, so lowering the render scale reuses them.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "assets/engine/shaders/bindings.h"
#include "engine/renderer/MeshGeometry.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

namespace {

// A window dimension scaled for the 3D passes, at least one pixel.
uint32_t scaled(uint32_t size, float scale) {
    // Rounds to the nearest pixel: 1083 at scale 0.25 is 270.75 and gives 271. A size of 0 still
    // gives 1.
    return std::max(1u, static_cast<uint32_t>(std::lround(static_cast<float>(size) * scale)));
}

} // namespace

namespace {

// NaN, both infinities and negative values become 0, so one bad component value turns a light term
// off instead of spreading through the shading.
float nonNegative(float value) {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// Works per channel: (NaN, 1, -2) becomes (0, 1, 0), and values above 1 pass unchanged.
glm::vec3 usableColor(const glm::vec3& color) {
    return {nonNegative(color.r), nonNegative(color.g), nonNegative(color.b)};
}

constexpr float SmallestRange = 1e-4f; // world units
constexpr float SmallestAngle = 1e-3f; // radians, also the least gap between a cone's two angles

} // namespace

// The braces fill PointLightEntry by position, so the order here must follow its fields. A radius
// of 0 or NaN is raised to SmallestRange and never reaches the shader as 0.
PointLightEntry pointLightEntry(const PointLightData& light) {
    return {glm::vec4(light.position, 0.0f), glm::vec4(usableColor(light.color), 0.0f),
            nonNegative(light.intensity),    std::max(nonNegative(light.radius), SmallestRange),
            nonNegative(light.falloff),      0.0f};
}

SpotLightEntry spotLightEntry(const SpotLightData& light) {
    SpotLightEntry e{};
    e.position = glm::vec4(light.position, 0.0f);
    e.color = glm::vec4(usableColor(light.color), 0.0f);
    e.direction = glm::vec4(light.direction, 0.0f);
    e.intensity = nonNegative(light.intensity);
    e.radius = std::max(nonNegative(light.radius), SmallestRange);
    e.falloff = nonNegative(light.falloff);
    // The outer angle is settled first because the inner one is limited by it. As it is at least
    // SmallestAngle, the subtraction below cannot go negative: outer 0 gives 0.001 and inner 0,
    // while outer 0.5 with inner 0.6 gives inner 0.499.
    e.outerAngle = std::clamp(nonNegative(light.outerAngle), SmallestAngle, glm::pi<float>());
    e.innerAngle = std::min(nonNegative(light.innerAngle), e.outerAngle - SmallestAngle);
    return e;
}

// Members are initialised in the order the class declares them, whatever the order written here.
// That order must keep renderScale before the sizes, prePass before lighting (which takes its
// depth texture), lighting before sky and debug, and screen before ui, since each uses the one
// before it.
Renderer::Renderer(uint32_t w, uint32_t h, float scale, int32_t shadowMapResolution)
    : width(w), height(h), renderScale(std::clamp(scale, 0.25f, 1.0f)), renderWidth(scaled(w, renderScale)),
      renderHeight(scaled(h, renderScale)), targetWidth(renderWidth), targetHeight(renderHeight),
      shadow(shadowMapResolution), prePass(targetWidth, targetHeight),
      lighting(targetWidth, targetHeight, prePass.depthTexture()), sky(*lighting.target),
      debug(*lighting.target), bloom(targetWidth, targetHeight), screen(w, h, targetWidth, targetHeight),
      ui(*screen.windowTarget), targetScale(renderScale), lightData(std::make_unique<LightDataBlock>()) {
    // One unit is one window pixel with the origin at the bottom left. It uses the window size, so
    // the render scale does not affect UI coordinates.
    uiProjection = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);
    // Units 0 to 15 start with a real texture bound, so a sampler whose texture was not set reads
    // white. The shared objects must therefore exist before a Renderer is built.
    for (GLuint unit = 0; unit < 16; ++unit)
        glBindTextureUnit(unit, RenderCommand::whiteTexture());
    // The result is dereferenced at once: the "pbr" shader must be loaded before construction.
    const GLuint pbr = ResourceManager::current().get<Shader>("pbr")->program;
    cameraBuffer = std::make_unique<UniformBuffer>(pbr, "CameraData", ORB_CAMERA_BLOCK);
    lightBuffer = std::make_unique<UniformBuffer>(pbr, "LightData", ORB_LIGHT_BLOCK);
}

Renderer::~Renderer() = default;

// Going above the scale the targets were made for needs larger targets, which wait for the next
// beginScene; until then the old size is drawn. Any other change only alters the area drawn within
// them. With a window dimension of 0 the scale is stored and the area left alone.
void Renderer::setRenderScale(float scale) {
    const float clamped = std::clamp(scale, 0.25f, 1.0f);
    if (clamped == renderScale)
        return;
    renderScale = clamped;
    if (renderScale > targetScale)
        resizePending = true;
    else if (width != 0 && height != 0)
        updateRenderSize();
}

// The minimum keeps the drawn area inside the allocated targets.
void Renderer::updateRenderSize() {
    renderWidth = std::min(scaled(width, renderScale), targetWidth);
    renderHeight = std::min(scaled(height, renderScale), targetHeight);
}

// The target scale only grows, so moving the render scale up and down below its highest value
// allocates nothing. A 1920x1080 window going from scale 0.5 to 0.75 gets 1440x810 targets; back
// at 0.5, 960x540 of them is drawn. Callers must make sure that neither window dimension is 0.
void Renderer::applyResize() {
    resizePending = false;
    targetScale = std::max(targetScale, renderScale);
    targetWidth = scaled(width, targetScale);
    targetHeight = scaled(height, targetScale);
    updateRenderSize();
    // In the order of the data flow (Renderer.h): a target before the passes that read it.
    prePass.resize(targetWidth, targetHeight);
    lighting.resize(targetWidth, targetHeight, prePass.depthTexture());
    bloom.resize(targetWidth, targetHeight);
    screen.resize(width, height, targetWidth, targetHeight);
    uiProjection = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
}

void Renderer::beginScene(const RenderCamera& camera, const glm::mat4& cameraWorld,
                          const SceneLightData& lights, const EnvironmentData& environment) {
    if (rendering)
        FatalError("Already Rendering Scene!");
    if (!scene)
        FatalError("No active Scene!");
    rendering = true;
    submittedInstances = culledInstances = 0;
    frame.clearSubmissions();

    // Runs before anything below copies the render size or the UI projection into the frame. While
    // a window dimension is 0 the resize stays pending and is tried again at the next beginScene.
    if (resizePending && width != 0 && height != 0)
        applyResize();

    const glm::mat4 view = glm::inverse(cameraWorld);
    CameraDataBlock cameraData{};
    cameraData.viewProjection = camera.projection * view;
    cameraData.projection = camera.projection;
    cameraData.view = view;
    cameraData.uiProjection = uiProjection;
    cameraData.position = glm::vec4(glm::vec3(cameraWorld[3]), 1.0f);
    cameraData.exposure = nonNegative(camera.exposure);
    // With the bloom chain off its textures hold nothing of this frame (nothing at all after a
    // resize): the screen pass leaves the bloom term out when the intensity is 0.
    cameraData.bloomIntensity = bloomEnabled ? camera.bloomIntensity : 0.0f;
    cameraData.bloomThreshold = camera.bloomThreshold;
    cameraBuffer->upload(&cameraData, sizeof cameraData);
    frame.camera = cameraData;
    frame.renderWidth = renderWidth;
    frame.renderHeight = renderHeight;
    frame.cameraPosition = glm::vec3(cameraWorld[3]);
    frame.cameraNear = camera.near;
    // Orthographic projections keep 1 in their last element; perspective ones divide by depth.
    frame.perspective = camera.projection[3][3] == 0.0f;
    // The camera looks along its negative Z axis, hence the sign; normalising removes any scale in
    // the camera's transform.
    frame.cameraForward = -glm::normalize(glm::vec3(cameraWorld[2]));
    // Pixels covered by one world unit at depth 1, or at any depth when orthographic. A vertical
    // field of view of 90 degrees has projection[1][1] = 1, so 1080 rows give 540.
    frame.pixelsPerUnit = camera.projection[1][1] * static_cast<float>(renderHeight) * 0.5f;
    frame.frustumPlanes = planesOf(cameraData.viewProjection);

    LightDataBlock& light = *lightData;
    // The block is reused between frames; resetting it keeps last frame's lights out of the
    // entries beyond the new counts.
    light = LightDataBlock{};
    light.direction = glm::vec4(lights.directional.direction, 0.0f);
    light.color = glm::vec4(usableColor(lights.directional.color), 0.0f);
    light.intensity = nonNegative(lights.directional.intensity);
    const std::size_t points = std::min<std::size_t>(lights.pointLights.size(), MaxPointLights);
    const std::size_t spots = std::min<std::size_t>(lights.spotLights.size(), MaxSpotLights);
    // Remembering the scene logs the overflow once instead of every frame. Another overflowing
    // scene replaces it, so returning to the first one logs again.
    if ((points < lights.pointLights.size() || spots < lights.spotLights.size()) &&
        lightOverflowReportedFor != scene) {
        lightOverflowReportedFor = scene;
        ORB_ERROR("Scene has {0} point lights and {1} spot lights; only the first {2} of each kind are drawn",
                  lights.pointLights.size(), lights.spotLights.size(), MaxPointLights);
    }
    light.pointLightCount = static_cast<int32_t>(points);
    light.spotLightCount = static_cast<int32_t>(spots);
    for (std::size_t i = 0; i < points; ++i)
        light.pointLights[i] = pointLightEntry(lights.pointLights[i]);
    for (std::size_t i = 0; i < spots; ++i)
        light.spotLights[i] = spotLightEntry(lights.spotLights[i]);
    lightBuffer->upload(&light, sizeof light);
    // Points into the block owned by lightData, so it stays valid after this method returns, until
    // the next beginScene refills the block.
    frame.lights = &light;

    const TextureCube& fallback = RenderCommand::defaultCube();
    const TextureCube& prefilter = environment.prefilterMap ? *environment.prefilterMap : fallback;
    const TextureCube& irradiance = environment.irradianceMap ? *environment.irradianceMap : fallback;
    frame.environmentIntensity = environment.intensity;
    frame.skyLod = environment.lod;
    frame.irradianceTexture = irradiance.id;
    frame.prefilterTexture = prefilter.id;

    // At zero intensity there is no directional light to shadow, so recordDraw skips all caster
    // work.
    frame.shadowsEnabled = lights.directional.castShadows && lights.directional.intensity != 0.0f;

    // Without a directional light the direction is zero; any unit vector keeps the matrices finite.
    const glm::vec3 towardsLight =
        glm::dot(lights.directional.direction, lights.directional.direction) > 1e-12f
            ? glm::normalize(lights.directional.direction)
            : glm::vec3(0, 1, 0);
    // The slices' far distances are compared with each pixel's view depth: they come from the
    // projection in use, orthographic too.
    const glm::vec2 range = depthRange(camera.projection);
    frame.cascades = cascadeVolumes(cameraData.viewProjection, range.x, range.y, towardsLight);
    // Starts at the nearest receiver; recordDraw then lowers it for casters closer to the light.
    for (std::size_t c = 0; c < 4; ++c)
        frame.casterNear[c] = frame.cascades[c].receiverNear;
}

// Tests one submesh instance against the camera frustum and the four cascades and adds it to each
// list that needs it, with a level of detail chosen separately for each. `bounds` is a world-space
// sphere, and `scale` converts world lengths to mesh lengths. The commands hold raw pointers, so
// the vertex array and the material must live until endScene has drawn them.
void Renderer::recordDraw(const MeshGeometry& mesh, uint32_t vertexArray, VertexArray* drawArray,
                          uint32_t subMeshIndex, Material* material, bool castShadows,
                          const glm::mat4& matrix, const glm::vec4& bounds, float scale) {
    const SubMesh& sub = mesh.subMeshes[subMeshIndex];
    const glm::vec3 centre(bounds);
    const float radius = bounds.w;
    ++submittedInstances;

    // Mirroring one axis gives a negative determinant, mirroring two a positive one. The flag is
    // part of the key because a command has one winding for all its instances.
    const bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
    const uint32_t materialId = static_cast<uint32_t>(material->id);
    const DrawKey key{vertexArray, subMeshIndex, materialId, mirrored ? 1u : 0u};
    const DrawCommand command{drawArray,      material, sub.baseIndex, sub.baseVertex,
                              sub.indexCount, 0,        mirrored};
    // Adds the instance at the coarsest level of detail whose outline stays within half of
    // `unitsPerPixel` (world units) and, where it is shaded, whose normals move what they shade
    // by at most a pixel across the instance's radius.
    auto add = [&](DrawList& list, float unitsPerPixel, bool shaded) {
        // With 0.02 units per pixel and a radius of 2 the allowance is 0.01. Shadow casters write
        // no shading, so their normals set no limit.
        const float allowedNormal = shaded ? unitsPerPixel / radius : std::numeric_limits<float>::infinity();
        const MeshGeometry& level = mesh.levelFor(0.5f * unitsPerPixel / scale, allowedNormal);
        // Getting the mesh itself back means full detail: the caller's vertex array is used, which
        // for an animated mesh is the skinned one.
        if (&level == &mesh) {
            list.add(key, command, matrix);
            return;
        }
        // A coarser level has its own vertex array and is drawn as its first submesh from index 0,
        // so its key differs from the full mesh's and the two never share a batch.
        const SubMesh& whole = level.subMeshes.front();
        list.add(DrawKey{level.vertexArray->id, 0, materialId, mirrored ? 1u : 0u},
                 DrawCommand{level.vertexArray.get(), material, 0, 0, whole.indexCount, 0, mirrored}, matrix);
    };

    bool drawn = false;
    if (sphereInside(frame.frustumPlanes, centre, radius)) {
        // Depth of the sphere's nearest point, where detail shows most: a centre 10 units ahead
        // with radius 2 gives 8, and at 540 pixels per unit a pixel covers about 0.015 units. The
        // near distance takes over when the camera is inside or close to the sphere.
        const float depth =
            frame.perspective
                ? std::max(glm::dot(centre - frame.cameraPosition, frame.cameraForward) - radius,
                           frame.cameraNear)
                : 1.0f;
        add(frame.opaque, depth / frame.pixelsPerUnit, true);
        drawn = true;
    }
    if (castShadows && frame.shadowsEnabled) {
        // A caster goes to each cascade whose square it overlaps, if it lies in front of the
        // cascade's farthest receiver; however far towards the light it is, the cascade's depth
        // range grows to hold it.
        for (std::size_t c = 0; c < 4; ++c) {
            const CascadeVolume& volume = frame.cascades[c];
            // World size of a shadow map texel: a cascade radius of 20 at resolution 2048 gives
            // about 0.02. Casters with a radius below one texel are left out.
            const float texel = 2.0f * volume.radius / static_cast<float>(shadow.resolution);
            if (radius < texel)
                continue;
            const glm::vec3 p(volume.lightView * glm::vec4(centre, 1.0f));
            const float reach =
                volume.radius * 1.01f + radius; // the square moves by up to a texel when snapped
            if (std::abs(p.x) > reach || std::abs(p.y) > reach || -p.z - radius > volume.receiverFar)
                continue;
            // Light space looks along negative Z, so -p.z - radius is the caster's point closest
            // to the light.
            frame.casterNear[c] = std::min(frame.casterNear[c], -p.z - radius);
            add(frame.shadowCasters[c], texel, false);
            drawn = true;
        }
    }
    // Counted once, and only if neither the camera nor any cascade took the instance; one that
    // merely casts a shadow into view is not culled.
    if (!drawn)
        ++culledInstances;
}

// Records each submesh of the listed nodes; a node listed twice is drawn twice. A null material
// means each submesh uses the mesh's own.
void Renderer::submitMesh(MeshGeometry& mesh, const std::vector<uint32_t>& nodes, Material* material,
                          bool castShadows, const glm::mat4& model) {
    for (uint32_t nodeIndex : nodes) {
        const GeometryNode& node = mesh.node(nodeIndex);
        const glm::mat4 matrix = model * node.globalTransform;
        const float scale = maxScale(matrix);
        for (uint32_t subMeshIndex : node.subMeshes) {
            Material* used = material ? material : mesh.materials[mesh.subMeshes[subMeshIndex].materialIndex];
            const glm::vec4 sphere = mesh.subMeshBounds()[subMeshIndex];
            // The centre takes the full transform, but the radius can only grow by one factor, so
            // maxScale is used to keep the sphere around the mesh under uneven scaling.
            const glm::vec4 bounds(glm::vec3(matrix * glm::vec4(glm::vec3(sphere), 1.0f)), sphere.w * scale);
            recordDraw(mesh, mesh.vertexArray->id, mesh.vertexArray.get(), subMeshIndex, used, castShadows,
                       matrix, bounds, scale);
        }
    }
}

// Queues one skinning job, then records the submeshes with the skinned vertex array. The job is
// queued before any culling, so an animated mesh outside the view still uses one of the
// MaxSkinnedMeshes slots. Node transforms are not applied here: the bone matrices and `model`
// place the mesh.
void Renderer::submitAnimatedMesh(MeshGeometry& mesh, const std::vector<uint32_t>& nodes, Material* material,
                                  bool castShadows, const glm::mat4& model,
                                  const std::vector<glm::mat4>& boneMatrices,
                                  VertexArray& skinnedVertexArray) {
    if (boneMatrices.size() > MaxBones)
        FatalError("Mesh contains to many bones");
    if (frame.skinning.size() >= MaxSkinnedMeshes)
        FatalError("Cannot render that many AnimatedMeshRendererComponents");
    // The slot is the job's index in frame.skinning, so the bones must be uploaded before the
    // push_back that changes its size.
    skinning.uploadBones(frame.skinning.size(), boneMatrices);
    frame.skinning.push_back({mesh.vertexArray->vertexBuffers.front()->id,
                              skinnedVertexArray.vertexBuffers.front()->id, mesh.boneInfluenceBuffer,
                              mesh.vertexCount()});
    for (uint32_t nodeIndex : nodes) {
        for (uint32_t subMeshIndex : mesh.node(nodeIndex).subMeshes) {
            Material* used = material ? material : mesh.materials[mesh.subMeshes[subMeshIndex].materialIndex];
            recordDraw(mesh, skinnedVertexArray.id, &skinnedVertexArray, subMeshIndex, used, castShadows,
                       model, skinnedBounds(mesh.subMeshBounds()[subMeshIndex], boneMatrices, model), 1.0f);
        }
    }
}

// Adds every node's submeshes with the shared collider material. There is no frustum test, and the
// submitted and culled counts are not touched.
void Renderer::submitCollider(MeshGeometry& mesh, const glm::mat4& model) {
    const Material& material = *debug.colliderMaterial;
    for (uint32_t n = 0; n < mesh.nodeCount(); ++n) {
        const GeometryNode& node = mesh.node(n);
        for (uint32_t subMeshIndex : node.subMeshes) {
            const SubMesh& sub = mesh.subMeshes[subMeshIndex];
            frame.colliders.add(
                DrawKey{mesh.vertexArray->id, subMeshIndex, static_cast<uint32_t>(material.id)},
                DrawCommand{mesh.vertexArray.get(), &material, sub.baseIndex, sub.baseVertex, sub.indexCount,
                            0},
                model * node.globalTransform);
        }
    }
}

void Renderer::submitCanvas(UiCanvasSource& canvas) {
    canvas.addToBatches(*this);
}

// The batch belongs to this frame's UI data, which endScene draws and then clears, so the
// reference must not be kept for a later frame.
UiBatch& Renderer::uiBatch(uint32_t zIndex) {
    return ui.batchFor(frame.ui, zIndex);
}

void Renderer::drawLine(const glm::vec3& start, const glm::vec3& end, const glm::vec3& color) {
    frame.lines.push_back({start, end, color});
}

// Runs the passes in the order their results are needed: shadows and pre-pass before lighting,
// then sky and debug on the lighting target, then bloom, the screen pass that combines them, and
// last the UI on the window target.
void Renderer::endScene() {
    if (!rendering)
        FatalError("Not actively rendering!");
    // Every list's instances in one store, uploaded once for all the passes.
    const uint32_t alignment = RenderCommand::instanceAlignment();
    // Each list appends its matrices to the same array, and the alignment makes batches start at
    // offsets the driver can bind. All lists must be prepared before the upload, which happens
    // once.
    frame.opaque.prepare(frame.instances, alignment);
    for (DrawList& cascade : frame.shadowCasters)
        cascade.prepare(frame.instances, alignment);
    frame.colliders.prepare(frame.instances, alignment);
    RenderCommand::uploadInstances(frame.instances);
    // Must come before the shadow pass, the first to draw from the skinned vertex buffers.
    skinning.execute(frame.skinning);
    shadow.execute(frame);
    prePass.execute(frame);
    lighting.execute(frame, shadow);
    sky.execute(frame);
    debug.execute(frame, debugSwitches);
    if (bloomEnabled)
        bloom.execute(frame, lighting.colorTexture());
    bloom.bindResultArea();
    screen.execute(frame, lighting.colorTexture(), bloom.result());
    ui.execute(frame.ui);

    // Submissions are dropped before the flag is reset, so the next beginScene starts with empty
    // lists.
    frame.clearSubmissions();
    rendering = false;
}

} // namespace OrbEngine
