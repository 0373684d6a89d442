#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/core/Application.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"
#include "engine/scene/CameraComponent.h"

namespace OrbEngine {

namespace {

constexpr uint32_t MaxBones = 100;
constexpr uint32_t MaxSkinnedMeshes = 512;
constexpr uint32_t BoneSlotBytes = MaxBones * sizeof(glm::mat4); // 6400

Shader* program(const char* name) {
    return EngineContext::get().resourceManager->get<Shader>(name);
}

RenderPass makePass(const char* name, const char* shader, Framebuffer* target) {
    RenderPass pass;
    pass.name = name;
    pass.shader = program(shader);
    pass.framebuffer = target;
    return pass;
}

// Planes (normal xyz, distance w; inside is positive) of the volume a view-projection matrix
// maps to the clip cube.
std::array<glm::vec4, 6> planesOf(const glm::mat4& m) {
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    std::array<glm::vec4, 6> planes = {row3 + row0, row3 - row0, row3 + row1,
                                       row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& p : planes)
        p /= glm::length(glm::vec3(p));
    return planes;
}

bool sphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius)
            return false;
    return true;
}

// Bounding sphere (centre, radius) of every sub-mesh, computed once per mesh.
const std::vector<glm::vec4>& subMeshSpheres(MeshVertices& mesh) {
    auto& spheres = mesh.subMeshBounds;
    if (spheres.size() == mesh.subMeshes.size())
        return spheres;
    spheres.clear();
    for (const SubMesh& sub : mesh.subMeshes) {
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (uint32_t v = 0; v < sub.vertexCount && sub.baseVertex + v < mesh.vertices.size(); ++v) {
            const glm::vec3 p(mesh.vertices[sub.baseVertex + v].position);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        if (sub.vertexCount == 0)
            lo = hi = glm::vec3(0.0f);
        spheres.emplace_back((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f);
    }
    return spheres;
}

float maxScale(const glm::mat4& m) {
    return std::sqrt(
        std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                  glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

} // namespace

glm::vec4 skinnedBounds(const glm::vec4& bindSphere, const std::vector<glm::mat4>& bones,
                        const glm::mat4& model) {
    const glm::vec3 centre(bindSphere);
    glm::vec3 lo = centre - glm::vec3(bindSphere.w), hi = centre + glm::vec3(bindSphere.w);
    for (const glm::mat4& bone : bones) {
        const glm::vec3 moved(bone * glm::vec4(centre, 1.0f));
        const float reach = bindSphere.w * maxScale(bone);
        lo = glm::min(lo, moved - glm::vec3(reach));
        hi = glm::max(hi, moved + glm::vec3(reach));
    }
    const glm::vec3 middle = (lo + hi) * 0.5f;
    return {glm::vec3(model * glm::vec4(middle, 1.0f)), glm::length(hi - lo) * 0.5f * maxScale(model)};
}

std::array<CascadeVolume, 4> cascadeVolumes(const glm::mat4& viewProjection, float n, float f,
                                            const glm::vec3& d) {
    static constexpr float splits[4] = {0.02f, 0.05f, 0.15f, 0.4f};
    static const glm::vec3 ndc[8] = {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
                                     {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1}};
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 p = inverse * glm::vec4(ndc[i], 1.0f);
        corners[i] = glm::vec3(p) / p.w;
    }
    // A light straight above or below would make the look-at basis degenerate (NaN matrices).
    const glm::vec3 up = std::abs(glm::dot(glm::normalize(d), glm::vec3(0, 1, 0))) > 0.999f
                             ? glm::vec3(0, 0, 1)
                             : glm::vec3(0, 1, 0);
    std::array<CascadeVolume, 4> volumes{};
    for (int c = 0; c < 4; ++c) {
        const float start = c == 0 ? 0.0f : splits[c - 1];
        glm::vec3 cascade[8];
        glm::vec3 centre(0.0f);
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 ray = corners[k + 4] - corners[k];
            cascade[k] = corners[k] + ray * start;
            cascade[k + 4] = corners[k] + ray * splits[c];
        }
        for (const glm::vec3& p : cascade)
            centre += p;
        centre /= 8.0f;
        CascadeVolume& volume = volumes[static_cast<std::size_t>(c)];
        volume.lightView = glm::lookAt(centre + d, centre, up);
        volume.receiverNear = std::numeric_limits<float>::max();
        volume.receiverFar = -std::numeric_limits<float>::max();
        for (const glm::vec3& p : cascade) {
            volume.radius = std::max(volume.radius, glm::length(p - centre));
            const float depth = -(volume.lightView * glm::vec4(p, 1.0f)).z;
            volume.receiverNear = std::min(volume.receiverNear, depth);
            volume.receiverFar = std::max(volume.receiverFar, depth);
        }
        volume.radius = std::ceil(volume.radius);
        volume.far = n + (f - n) * splits[c];
    }
    return volumes;
}

glm::mat4 cascadeMatrix(const CascadeVolume& volume, float nearDepth, float farDepth, float shadowMapSize) {
    const float r = volume.radius;
    glm::mat4 projection = glm::ortho(-r, r, -r, r, nearDepth, farDepth);
    const glm::vec4 origin = projection * volume.lightView * glm::vec4(0, 0, 0, 1);
    const glm::vec2 texel = glm::vec2(origin) * (shadowMapSize / 2.0f);
    const glm::vec2 offset = (glm::round(texel) - texel) * (2.0f / shadowMapSize);
    projection[3][0] += offset.x;
    projection[3][1] += offset.y;
    return projection * volume.lightView;
}

DirShadowDataBlock computeCascades(const glm::mat4& viewProjection, float n, float f, const glm::vec3& d,
                                   float shadowMapSize) {
    DirShadowDataBlock block{};
    const auto volumes = cascadeVolumes(viewProjection, n, f, d);
    for (int c = 0; c < 4; ++c) {
        const CascadeVolume& volume = volumes[static_cast<std::size_t>(c)];
        block.lightSpace[c] = cascadeMatrix(volume, -50.0f, 2.0f * volume.radius + 50.0f, shadowMapSize);
        block.cascadeFar[c] = volume.far;
    }
    return block;
}

std::array<glm::ivec2, 7> bloomLevelSizes(uint32_t width, uint32_t height) {
    std::array<glm::ivec2, 7> sizes{};
    float w = static_cast<float>(width), h = static_cast<float>(height);
    for (auto& size : sizes) {
        w *= 0.5f;
        h *= 0.5f;
        // A level must have at least one texel, or its framebuffer cannot be complete.
        size = {std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
    }
    return sizes;
}

Renderer::Renderer(uint32_t w, uint32_t h)
    : width(w), height(h), lightData(std::make_unique<LightDataBlock>()) {
    emptyMaterial = std::make_unique<Material>("EmptyMaterial");
    const Application* app = Application::get();
    const int32_t resolution = app ? app->shadowMapResolution : 2048;

    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMap);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT32F, resolution, resolution, 4, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BORDER_COLOR, border);

    // The map itself has no comparison mode; the lighting pass reads it through this sampler,
    // which compares and filters four texels per fetch.
    glCreateSamplers(1, &shadowSampler);
    glSamplerParameteri(shadowSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(shadowSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(shadowSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glSamplerParameteri(shadowSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glSamplerParameterfv(shadowSampler, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameteri(shadowSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(shadowSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    FramebufferSpecification shadowSpec;
    shadowSpec.width = shadowSpec.height = static_cast<uint32_t>(resolution);
    shadowSpec.clearColor = {0, 0, 0, 0};
    shadowSpec.useExistingDepth = true;
    shadowSpec.existingDepthTexture = shadowMap;
    shadowTarget = std::make_unique<Framebuffer>(shadowSpec);
    shadowPass = makePass("shadow", "dirShadowMap", shadowTarget.get());
    shadowPass.clearDepth = true;

    FramebufferSpecification depthSpec;
    depthSpec.width = w;
    depthSpec.height = h;
    depthSpec.clearColor = {0, 0, 0, 0};
    depthSpec.depthAttachment = true;
    depthTarget = std::make_unique<Framebuffer>(depthSpec);
    depthPrePass = makePass("predepth", "preDepth", depthTarget.get());
    depthPrePass.clearDepth = true;

    FramebufferSpecification sceneSpec;
    sceneSpec.width = w;
    sceneSpec.height = h;
    sceneSpec.clearColor = {0, 0, 0, 1};
    sceneSpec.colorAttachments = {1};
    sceneSpec.useExistingDepth = true;
    sceneSpec.existingDepthTexture = depthTarget->depthTexture;
    sceneTarget = std::make_unique<Framebuffer>(sceneSpec);
    lightingPass = makePass("lighting", "pbr", sceneTarget.get());
    lightingPass.clearColor = true;
    lightingPass.depthWrite = false;
    lightingPass.depthFunction = GL_LEQUAL;

    skyPass = makePass("sky", "skybox", sceneTarget.get());
    skyPass.depthFunction = GL_LEQUAL;
    skyboxMaterial = std::make_unique<Material>("skyboxMaterial");

    createBloomTextures();
    const auto bloomSizes = bloomLevelSizes(w, h);
    FramebufferSpecification bloomSpec;
    bloomSpec.width = static_cast<uint32_t>(bloomSizes[0].x);
    bloomSpec.height = static_cast<uint32_t>(bloomSizes[0].y);
    bloomSpec.clearColor = {0, 0, 0, 1};
    bloomSpec.useExistingColor = true;
    bloomSpec.existingColorTexture = bloomTextures[0]->id;
    bloomTarget = std::make_unique<Framebuffer>(bloomSpec);
    bloomDownPass = makePass("bloom", "bloomDownSample", bloomTarget.get());
    bloomDownPass.clearColor = true;
    bloomDownPass.depthTest = bloomDownPass.depthWrite = false;
    bloomUpPass = makePass("bloom", "bloomUpSample", bloomTarget.get());
    bloomUpPass.depthTest = bloomUpPass.depthWrite = false;
    bloomUpPass.blend = true;
    bloomUpPass.blendSource = GL_ONE;
    bloomUpPass.blendDestination = GL_ONE;

    colliderPass = makePass("colliders", "physicsColliders", sceneTarget.get());
    colliderPass.depthTest = colliderPass.depthWrite = false;
    colliderPass.wireframe = true;
    colliderMaterial = std::make_unique<Material>("PhysicsColliderDebugMaterial");
    colliderMaterial->vec3s["u_Color"] = glm::vec3(0, 1, 0);

    normalsPass = makePass("normals", "normalsVisualize", sceneTarget.get());
    normalsPass.depthWrite = false;
    normalsMaterial = std::make_unique<Material>("NormalsDebugMaterial");
    normalsMaterial->vec3s["u_Color"] = glm::vec3(1, 0, 0);

    linesPass = makePass("lines", "lines", sceneTarget.get());
    linesPass.depthWrite = false;

    FramebufferSpecification windowSpec;
    windowSpec.width = w;
    windowSpec.height = h;
    windowSpec.clearColor = {0, 1, 1, 1};
    windowSpec.isDefaultTarget = true;
    windowTarget = std::make_unique<Framebuffer>(windowSpec);
    screenPass = makePass("screen", "screen", windowTarget.get());
    screenPass.clearColor = screenPass.clearDepth = true;
    screenPass.depthTest = false;
    screenMaterial = std::make_unique<Material>("screenMaterial");
    screenMaterial->textures["u_FinalImage"] = {sceneTarget->colorTextures[0], 0};
    screenMaterial->textures["u_BloomTexture"] = {bloomTextures[0]->id, 1};

    for (RenderPass* ui : {&uiCirclePass, &uiRectPass, &uiTextPass}) {
        ui->framebuffer = windowTarget.get();
        ui->depthTest = ui->depthWrite = false;
        ui->blend = true;
    }
    uiCirclePass.name = uiRectPass.name = uiTextPass.name = "ui";
    uiCirclePass.shader = program("uiCircle");
    uiRectPass.shader = program("uiRect");
    uiTextPass.shader = program("uiText");

    uiProjection = glm::ortho(0.0f, static_cast<float>(w), 0.0f, static_cast<float>(h), -1.0f, 1.0f);

    for (GLuint unit = 0; unit < 16; ++unit)
        glBindTextureUnit(unit, RenderCommand::whiteTexture());

    const GLuint pbr = program("pbr")->program;
    cameraBuffer = std::make_unique<UniformBuffer>(pbr, "CameraData", 0);
    lightBuffer = std::make_unique<UniformBuffer>(pbr, "LightData", 1);
    shadowBuffer = std::make_unique<UniformBuffer>(program("dirShadowMap")->program, "DirShadowData", 2);

    glCreateBuffers(1, &boneBuffer);
    glNamedBufferData(boneBuffer, MaxSkinnedMeshes * BoneSlotBytes, nullptr, GL_DYNAMIC_DRAW);
}

Renderer::~Renderer() {
    if (!GLContext::alive())
        return;
    glDeleteTextures(1, &shadowMap);
    glDeleteSamplers(1, &shadowSampler);
    glDeleteBuffers(1, &boneBuffer);
}

void Renderer::createBloomTextures() {
    const auto sizes = bloomLevelSizes(width, height);
    for (std::size_t i = 0; i < bloomTextures.size(); ++i)
        bloomTextures[i] = std::make_unique<Texture2D>(TextureFormat::RGB32F, sizes[i].x, sizes[i].y, 1.0f);
}

void Renderer::applyResize() {
    resizePending = false;
    depthTarget->resize(width, height);
    // The scene target shares the depth target's texture; point it at the new one before its
    // own colour texture is rebuilt, so the old (deleted) name is never attached.
    FramebufferSpecification& sceneSpec = sceneTarget->specification;
    sceneSpec.depthAttachment = sceneSpec.depthStencilAttachment = false;
    sceneSpec.useExistingDepth = true;
    sceneSpec.useExistingDepthStencil = false;
    sceneSpec.existingDepthTexture = depthTarget->depthTexture;
    sceneSpec.existingDepthLevel = 0;
    sceneTarget->resize(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget->id);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depthTarget->depthTexture, 0);
    sceneTarget->depthTexture = depthTarget->depthTexture;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    windowTarget->resize(width, height);

    createBloomTextures();
    screenMaterial->textures["u_FinalImage"] = {sceneTarget->colorTextures[0], 0};
    screenMaterial->textures["u_BloomTexture"] = {bloomTextures[0]->id, 1};
    uiProjection = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
}

void Renderer::beginScene(const CameraComponent& camera, const glm::mat4& cameraWorld,
                          const SceneLightData& lights, const EnvironmentData& environment) {
    if (rendering)
        FatalError("Already Rendering Scene!");
    if (!scene)
        FatalError("No active Scene!");
    rendering = true;
    submittedInstances = culledInstances = 0;

    if (resizePending && width != 0 && height != 0)
        applyResize();

    const glm::mat4 view = glm::inverse(cameraWorld);
    CameraDataBlock cameraData{};
    cameraData.viewProjection = camera.projection * view;
    cameraData.projection = camera.projection;
    cameraData.view = view;
    cameraData.uiProjection = uiProjection;
    cameraData.position = glm::vec4(glm::vec3(cameraWorld[3]), 1.0f);
    cameraData.exposure = camera.exposure;
    // With the bloom chain off its textures hold nothing of this frame (nothing at all after a
    // resize): the screen pass leaves the bloom term out when the intensity is 0.
    const Application* app = Application::get();
    cameraData.bloomIntensity = !app || app->enableBloom ? camera.bloomIntensity : 0.0f;
    cameraData.bloomThreshold = camera.bloomThreshold;
    cameraBuffer->upload(&cameraData, sizeof cameraData);
    frustumPlanes = planesOf(cameraData.viewProjection);

    LightDataBlock& light = *lightData;
    light = LightDataBlock{};
    light.direction = glm::vec4(lights.directional.direction, 0.0f);
    light.color = glm::vec4(lights.directional.color, 0.0f);
    light.intensity = lights.directional.intensity;
    const std::size_t points = std::min<std::size_t>(lights.pointLights.size(), MaxPointLights);
    const std::size_t spots = std::min<std::size_t>(lights.spotLights.size(), MaxSpotLights);
    if ((points < lights.pointLights.size() || spots < lights.spotLights.size()) &&
        lightOverflowReportedFor != scene) {
        lightOverflowReportedFor = scene;
        ORB_ERROR("Scene has {0} point lights and {1} spot lights; only the first {2} of each kind are drawn",
                  lights.pointLights.size(), lights.spotLights.size(), MaxPointLights);
    }
    light.pointLightCount = static_cast<int32_t>(points);
    light.spotLightCount = static_cast<int32_t>(spots);
    for (std::size_t i = 0; i < points; ++i) {
        const PointLightData& p = lights.pointLights[i];
        light.pointLights[i] = {
            glm::vec4(p.position, 0.0f), glm::vec4(p.color, 0.0f), p.intensity, p.radius, p.falloff, 0};
    }
    for (std::size_t i = 0; i < spots; ++i) {
        const SpotLightData& s = lights.spotLights[i];
        SpotLightEntry& e = light.spotLights[i];
        e.position = glm::vec4(s.position, 0.0f);
        e.color = glm::vec4(s.color, 0.0f);
        e.direction = glm::vec4(s.direction, 0.0f);
        e.intensity = s.intensity;
        e.radius = s.radius;
        e.falloff = s.falloff;
        e.innerAngle = s.innerAngle;
        e.outerAngle = s.outerAngle;
    }
    lightBuffer->upload(&light, sizeof light);

    const TextureCube& fallback = RenderCommand::defaultCube();
    const TextureCube& prefilter = environment.prefilterMap ? *environment.prefilterMap : fallback;
    const TextureCube& irradiance = environment.irradianceMap ? *environment.irradianceMap : fallback;
    skyboxMaterial->textures["u_Texture"] = {prefilter.id, 0};
    skyboxMaterial->floats["u_Intensity"] = environment.intensity;
    skyboxMaterial->floats["u_Lod"] = environment.lod;
    environmentIntensity = environment.intensity;
    irradianceTexture = irradiance.id;
    prefilterTexture = prefilter.id;

    shadowsEnabled = lights.directional.castShadows && lights.directional.intensity != 0.0f;

    // Without a directional light the direction is zero; any unit vector keeps the matrices finite.
    const glm::vec3 towardsLight =
        glm::dot(lights.directional.direction, lights.directional.direction) > 1e-12f
            ? glm::normalize(lights.directional.direction)
            : glm::vec3(0, 1, 0);
    cascadeVolumesOfFrame = cascadeVolumes(cameraData.viewProjection, camera.near, camera.far, towardsLight);
    for (std::size_t c = 0; c < 4; ++c) {
        casterNear[c] = cascadeVolumesOfFrame[c].receiverNear;
        cascades.cascadeFar[static_cast<int>(c)] = cascadeVolumesOfFrame[c].far;
    }
}

void Renderer::fitCascadesToCasters() {
    // Each cascade's depth runs from its nearest caster (or receiver) to its farthest receiver,
    // with a little room either side: the tightest range that still holds every shadow.
    constexpr float DepthMargin = 1.0f; // world units
    const auto size = static_cast<float>(shadowTarget->specification.width);
    for (std::size_t c = 0; c < 4; ++c) {
        const CascadeVolume& volume = cascadeVolumesOfFrame[c];
        cascades.lightSpace[c] =
            cascadeMatrix(volume, std::min(casterNear[c], volume.receiverNear) - DepthMargin,
                          volume.receiverFar + DepthMargin, size);
    }
    shadowBuffer->upload(&cascades, sizeof cascades);
}

void Renderer::recordDraw(const MeshVertices& mesh, uint32_t vertexArray, VertexArray* drawArray,
                          uint32_t subMeshIndex, Material* material, bool castShadows,
                          const glm::mat4& matrix, const glm::vec4& bounds) {
    const SubMesh& sub = mesh.subMeshes[subMeshIndex];
    const glm::vec3 centre(bounds);
    const float radius = bounds.w;
    ++submittedInstances;

    const bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
    const DrawKey key{vertexArray, subMeshIndex, static_cast<uint32_t>(material->id), mirrored ? 1u : 0u};
    const DrawCommand command{drawArray,      material, sub.baseIndex, sub.baseVertex,
                              sub.indexCount, 0,        mirrored};
    bool drawn = false;
    if (sphereInside(frustumPlanes, centre, radius)) {
        auto [it, inserted] = opaqueBatches.try_emplace(key, command);
        it->second.instanceCount += 1;
        instances[key].push_back(matrix);
        drawn = true;
    }
    if (castShadows && shadowsEnabled) {
        // A caster counts for a cascade when it overlaps the cascade's square and lies in front of
        // its farthest receiver; however far towards the light it is, the cascade's depth range
        // grows to hold it.
        bool inCascade = false;
        for (std::size_t c = 0; c < 4; ++c) {
            const CascadeVolume& volume = cascadeVolumesOfFrame[c];
            const glm::vec3 p(volume.lightView * glm::vec4(centre, 1.0f));
            const float reach =
                volume.radius * 1.01f + radius; // the square moves by up to a texel when snapped
            if (std::abs(p.x) > reach || std::abs(p.y) > reach || -p.z - radius > volume.receiverFar)
                continue;
            casterNear[c] = std::min(casterNear[c], -p.z - radius);
            inCascade = true;
        }
        if (inCascade) {
            auto [it, inserted] = shadowBatches.try_emplace(key, command);
            it->second.instanceCount += 1;
            shadowInstances[key].push_back(matrix);
            drawn = true;
        }
    }
    if (!drawn)
        ++culledInstances;
}

void Renderer::submitMesh(MeshVertices& mesh, const std::vector<uint32_t>& nodes, Material* material,
                          bool castShadows, const glm::mat4& model) {
    for (uint32_t nodeIndex : nodes) {
        const MeshNode& node = mesh.nodes[nodeIndex];
        const glm::mat4 matrix = model * node.globalTransform;
        for (uint32_t subMeshIndex : node.subMeshes) {
            Material* used = material ? material : mesh.materials[mesh.subMeshes[subMeshIndex].materialIndex];
            const glm::vec4 sphere = subMeshSpheres(mesh)[subMeshIndex];
            const glm::vec4 bounds(glm::vec3(matrix * glm::vec4(glm::vec3(sphere), 1.0f)),
                                   sphere.w * maxScale(matrix));
            recordDraw(mesh, mesh.vertexArray->id, mesh.vertexArray.get(), subMeshIndex, used, castShadows,
                       matrix, bounds);
        }
    }
}

void Renderer::submitAnimatedMesh(MeshVertices& mesh, const std::vector<uint32_t>& nodes, Material* material,
                                  bool castShadows, const glm::mat4& model,
                                  const std::vector<glm::mat4>& boneMatrices,
                                  VertexArray& skinnedVertexArray) {
    if (boneMatrices.size() > MaxBones)
        FatalError("Mesh contains to many bones");
    if (skinningJobs.size() >= MaxSkinnedMeshes)
        FatalError("Cannot render that many AnimatedMeshRendererComponents");
    const auto slot = static_cast<GLintptr>(skinningJobs.size() * BoneSlotBytes);
    if (!boneMatrices.empty())
        glNamedBufferSubData(boneBuffer, slot,
                             static_cast<GLsizeiptr>(boneMatrices.size() * sizeof(glm::mat4)),
                             boneMatrices.data());
    skinningJobs.push_back({mesh.vertexArray->vertexBuffers.front()->id,
                            skinnedVertexArray.vertexBuffers.front()->id, mesh.boneInfluenceBuffer,
                            static_cast<uint32_t>(mesh.vertices.size())});
    for (uint32_t nodeIndex : nodes) {
        for (uint32_t subMeshIndex : mesh.nodes[nodeIndex].subMeshes) {
            Material* used = material ? material : mesh.materials[mesh.subMeshes[subMeshIndex].materialIndex];
            recordDraw(mesh, skinnedVertexArray.id, &skinnedVertexArray, subMeshIndex, used, castShadows,
                       model, skinnedBounds(subMeshSpheres(mesh)[subMeshIndex], boneMatrices, model));
        }
    }
}

void Renderer::submitCollider(MeshVertices& mesh, const glm::mat4& model) {
    for (const MeshNode& node : mesh.nodes) {
        for (uint32_t subMeshIndex : node.subMeshes) {
            const SubMesh& sub = mesh.subMeshes[subMeshIndex];
            const DrawKey key{mesh.vertexArray->id, subMeshIndex,
                              static_cast<uint32_t>(colliderMaterial->id)};
            auto [it, inserted] = colliderBatches.try_emplace(
                key, DrawCommand{mesh.vertexArray.get(), colliderMaterial.get(), sub.baseIndex,
                                 sub.baseVertex, sub.indexCount, 0});
            it->second.instanceCount += 1;
            colliderInstances[key].push_back(model * node.globalTransform);
        }
    }
}

void Renderer::drawLine(const glm::vec3& start, const glm::vec3& end, const glm::vec3& color) {
    lines.push_back({start, end, color});
}

void Renderer::endScene() {
    if (!rendering)
        FatalError("Not actively rendering!");
    const Application* app = Application::get();

    if (!skinningJobs.empty()) {
        ComputeShader* skinning = EngineContext::get().resourceManager->get<ComputeShader>("skinning");
        glUseProgram(skinning->program);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, boneBuffer);
        const GLint componentIndex = skinning->uniformLocation("u_ComponentIndex");
        for (std::size_t i = 0; i < skinningJobs.size(); ++i) {
            const SkinningJob& job = skinningJobs[i];
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, job.boneInfluenceBuffer);
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, job.sourceVertexBuffer);
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 4, job.destinationVertexBuffer);
            glUniform1i(componentIndex, static_cast<GLint>(i));
            glDispatchCompute(job.vertexCount / 32 + 1, 1, 1);
            glMemoryBarrier(GL_ALL_BARRIER_BITS);
        }
    }

    fitCascadesToCasters();
    RenderCommand::beginRenderPass(shadowPass);
    if (shadowsEnabled)
        for (const auto& [key, command] : shadowBatches) {
            DrawCommand depthOnly = command;
            depthOnly.material = emptyMaterial.get();
            RenderCommand::drawBatch(depthOnly, shadowInstances[key]);
        }
    RenderCommand::endRenderPass();

    RenderCommand::beginRenderPass(depthPrePass);
    for (const auto& [key, command] : opaqueBatches) {
        DrawCommand depthOnly = command;
        depthOnly.material = emptyMaterial.get();
        RenderCommand::drawBatch(depthOnly, instances[key]);
    }
    RenderCommand::endRenderPass();

    RenderCommand::beginRenderPass(lightingPass);
    glBindTextureUnit(5, irradianceTexture);
    glBindTextureUnit(6, prefilterTexture);
    glBindTextureUnit(7, RenderCommand::brdfLookupTexture().id);
    glUniform1f(lightingPass.shader->uniformLocation("u_EnvironmentIntensity"), environmentIntensity);
    glBindTextureUnit(8, shadowMap);
    glBindSampler(8, shadowSampler);
    for (const auto& [key, command] : opaqueBatches)
        RenderCommand::drawBatch(command, instances[key]);
    glBindSampler(8, 0);
    RenderCommand::endRenderPass();

    drawSky();
    drawDebugOverlays();
    if (!app || app->enableBloom)
        drawBloom();

    RenderCommand::beginRenderPass(screenPass);
    RenderCommand::drawFullscreenQuad(*screenMaterial);
    RenderCommand::endRenderPass();

    drawUiBatches();

    skinningJobs.clear();
    opaqueBatches.clear();
    shadowBatches.clear();
    instances.clear();
    shadowInstances.clear();
    uiBatches.clear();
    colliderBatches.clear();
    colliderInstances.clear();
    lines.clear();
    rendering = false;
}

void Renderer::drawSky() {
    RenderCommand::beginRenderPass(skyPass);
    RenderPass* active = RenderCommand::activePass();
    if (!active)
        FatalError("There is no active RenderPass!");
    skyboxMaterial->apply(*active->shader);
    RenderCommand::skyCube().bind();
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
    RenderCommand::countDraw(1, 12);
    RenderCommand::endRenderPass();
}

void Renderer::drawBloom() {
    const auto sizes = bloomLevelSizes(width, height);
    bloomTarget->setColorAttachment(bloomTextures[0]->id, static_cast<uint32_t>(sizes[0].x),
                                    static_cast<uint32_t>(sizes[0].y));
    RenderCommand::beginRenderPass(bloomDownPass);
    glBindTextureUnit(0, sceneTarget->colorTextures[0]);
    const GLint useThreshold = bloomDownPass.shader->uniformLocation("u_UseThreshold");
    glUniform1i(useThreshold, 1);
    RenderCommand::drawFullscreenQuad(*emptyMaterial);
    RenderCommand::endRenderPass();
    glUniform1i(useThreshold, 0);

    for (std::size_t i = 0; i + 1 < bloomTextures.size(); ++i) {
        const Texture2D& target = *bloomTextures[i + 1];
        bloomTarget->setColorAttachment(target.id, static_cast<uint32_t>(target.width),
                                        static_cast<uint32_t>(target.height));
        RenderCommand::beginRenderPass(bloomDownPass);
        glBindTextureUnit(0, bloomTextures[i]->id);
        RenderCommand::drawFullscreenQuad(*emptyMaterial);
        RenderCommand::endRenderPass();
    }
    for (std::size_t i = bloomTextures.size() - 1; i >= 1; --i) {
        const Texture2D& target = *bloomTextures[i - 1];
        bloomTarget->setColorAttachment(target.id, static_cast<uint32_t>(target.width),
                                        static_cast<uint32_t>(target.height));
        RenderCommand::beginRenderPass(bloomUpPass);
        glBindTextureUnit(0, bloomTextures[i]->id);
        RenderCommand::drawFullscreenQuad(*emptyMaterial);
        RenderCommand::endRenderPass();
    }
}

void Renderer::drawDebugOverlays() {
    const Application* app = Application::get();
    if (!app)
        return;
    if (app->debugShowPhysicsColliders) {
        RenderCommand::beginRenderPass(colliderPass);
        for (const auto& [key, command] : colliderBatches)
            RenderCommand::drawBatch(command, colliderInstances[key]);
        RenderCommand::endRenderPass();
    }
    if (app->debugShowNormals) {
        RenderCommand::beginRenderPass(normalsPass);
        for (const auto& [key, command] : opaqueBatches) {
            DrawCommand normals = command;
            normals.material = normalsMaterial.get();
            RenderCommand::drawBatch(normals, instances[key]);
        }
        RenderCommand::endRenderPass();
    }
    if (app->debugRenderLines) {
        RenderCommand::beginRenderPass(linesPass);
        if (!lines.empty()) {
            std::vector<float> stream;
            stream.reserve(lines.size() * 12);
            for (const DebugLine& line : lines) {
                stream.insert(stream.end(), {line.start.x, line.start.y, line.start.z, line.color.r,
                                             line.color.g, line.color.b, line.end.x, line.end.y, line.end.z,
                                             line.color.r, line.color.g, line.color.b});
            }
            VertexArray& array = RenderCommand::lineVertexArray();
            array.bind();
            array.vertexBuffers.front()->setData(stream.data(), stream.size() * sizeof(float));
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
            RenderCommand::countDraw(1, 0);
        }
        RenderCommand::endRenderPass();
    }
}

} // namespace OrbEngine
