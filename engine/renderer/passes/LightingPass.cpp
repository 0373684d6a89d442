/*
 * Shades the opaque batches into a colour target that borrows its depth texture from the pre-pass,
 * which must therefore have run first. Each frame, execute lists the lights per screen tile,
 * uploads lights and lists, optionally narrows the lists with a compute shader, and then draws
 * each batch with the program variant its material and the frame call for. The light arrays and
 * the tile lists share one numbering, which has to stay in step. Resizing replaces the textures,
 * so names fetched earlier must be fetched again.
 */
#include "engine/renderer/passes/LightingPass.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/passes/ShadowPass.h"

namespace OrbEngine {

LightingPass::LightingPass(uint32_t width, uint32_t height, uint32_t depthTexture) {
    FramebufferSpecification spec;
    spec.width = width;
    spec.height = height;
    spec.clearColor = {0, 0, 0, 1};
    spec.colorAttachments = {1};
    spec.useExistingDepth = true;
    spec.existingDepthTexture = depthTexture;
    target = std::make_unique<Framebuffer>(spec);
    pass.name = "lighting";
    plainProgram = ResourceManager::current().get<Shader>("pbr");
    pass.shader = plainProgram;
    pass.framebuffer = target.get();
    pass.clearColor = true;
    pass.depthWrite = false;
    // The pre-pass has already stored the nearest depth, so the visible surface arrives with an
    // equal value. GL_LESS would reject it and leave the image empty.
    pass.depthFunction = GL_LEQUAL;
    createTileTexture(width, height);
    lightList = std::make_unique<LightList>();
    glCreateBuffers(1, &lightListBuffer);
    glNamedBufferData(lightListBuffer, sizeof(LightList), nullptr, GL_DYNAMIC_DRAW);
    // These two buffers get no store yet, as their size depends on the tile lists; execute and
    // cullByDepth allocate it.
    glCreateBuffers(1, &screenIndexBuffer);
    glCreateBuffers(1, &lightIndexBuffer);
    culling = ResourceManager::current().get<ComputeShader>("lightCulling");
}

uint32_t materialFeatures(const Material& material) {
    const uint32_t white = RenderCommand::whiteTexture();
    uint32_t features = 0;
    // The unit number is also the bit number: a texture on unit 3 sets 1 << 3, which is
    // RoughnessMap. Textures on units beyond the material ones are ignored.
    for (const auto& [sampler, binding] : material.textures)
        if (binding.unit < ORB_MATERIAL_UNITS && binding.texture != white)
            features |= 1u << binding.unit;
    // A missing flag counts as off. With albedo and normal textures bound but no flag, the bits go
    // from 3 to 1.
    const auto useNormals = material.bools.find("u_Mat_UseNormals");
    if (useNormals == material.bools.end() || !useNormals->second)
        features &= ~static_cast<uint32_t>(NormalMap);
    return features;
}

Shader& LightingPass::programFor(uint32_t features, const FrameData& frame) {
    // A reference into the table, so the assignment below fills the slot for later calls. The
    // seven feature bits give indices 0 to 127, which the 128 slots cover; AlbedoMap, SkyLight and
    // Shadows together are 1 + 32 + 64 = 97. A new feature bit would need larger tables.
    Shader*& program = variants[features];
    if (!program) {
        // The position of a macro must equal its bit in LightingFeature. Index 97 has bits 0, 5
        // and 6, so it yields ORB_ALBEDO_MAP, ORB_SKY_LIGHT and ORB_SHADOWS.
        static constexpr const char* macros[] = {"ORB_ALBEDO_MAP",    "ORB_NORMAL_MAP",   "ORB_METALNESS_MAP",
                                                 "ORB_ROUGHNESS_MAP", "ORB_EMISSION_MAP", "ORB_SKY_LIGHT",
                                                 "ORB_SHADOWS"};
        std::vector<std::string> defines;
        for (uint32_t bit = 0; bit < std::size(macros); ++bit)
            if (features & (1u << bit))
                defines.emplace_back(macros[bit]);
        program = ResourceManager::current().get<Shader>(shaderVariantName("pbr", defines));
    }
    // Runs once per variant and frame. The stamps start at 0 while execute raises frameNumber to 1
    // before the first draw, so a new variant cannot be mistaken for one already set up. The
    // program must be switched to before glUniform1f, which writes to the one in use.
    if (variantFrame[features] != frameNumber) {
        variantFrame[features] = frameNumber;
        RenderCommand::switchProgram(*program);
        if (features & SkyLight)
            glUniform1f(program->uniformLocation("u_EnvironmentIntensity"), frame.environmentIntensity);
    }
    return *program;
}

LightingPass::~LightingPass() {
    if (!GLContext::alive())
        return;
    glDeleteTextures(static_cast<GLsizei>(tileTextures.size()), tileTextures.data());
    glDeleteTextures(1, &depthTileTexture);
    glDeleteBuffers(1, &lightListBuffer);
    glDeleteBuffers(1, &screenIndexBuffer);
    glDeleteBuffers(1, &lightIndexBuffer);
}

void LightingPass::uploadLights(const LightDataBlock& lights) {
    LightList& list = *lightList;
    // The counts are not checked here: point lights must fit below MaxPointLights, and spot lights
    // in what remains of ORB_MAX_LIGHTS.
    for (int i = 0; i < lights.pointLightCount; ++i) {
        const PointLightEntry& p = lights.pointLights[i];
        list.spheres[i] = glm::vec4(glm::vec3(p.position), p.radius);
        list.colors[i] = glm::vec4(glm::vec3(p.color) * p.intensity, p.falloff);
        // A cone that takes in every direction: the loop's smoothstep from -2 to -1 gives 1.
        list.cones[i] = glm::vec4(0.0f, 0.0f, 0.0f, -2.0f);
        list.innerCosines[i] = -1.0f;
    }
    for (int i = 0; i < lights.spotLightCount; ++i) {
        const SpotLightEntry& s = lights.spotLights[i];
        // Spot lights start at a fixed place however many point lights there are, so spot light 2
        // is at MaxPointLights + 2. The tile indices rely on this.
        const int at = MaxPointLights + i;
        list.spheres[at] = glm::vec4(glm::vec3(s.position), s.radius);
        list.colors[at] = glm::vec4(glm::vec3(s.color) * s.intensity, s.falloff);
        const glm::vec3 direction(s.direction);
        const float length = glm::length(direction);
        // A zero direction is kept as zero, since dividing by its length would put NaN into the
        // shader. The angles are in radians, and storing their cosines saves computing them per
        // pixel.
        list.cones[at] = glm::vec4(length > 0.0f ? direction / length : direction, std::cos(s.outerAngle));
        list.innerCosines[at] = std::cos(s.innerAngle);
    }
    // The whole list in one upload (11 kB): the shader reads only the entries the tiles name.
    // A new store each frame (the driver orphans the one the previous frame may still read).
    glNamedBufferData(lightListBuffer, sizeof(LightList), &list, GL_DYNAMIC_DRAW);
}

void LightingPass::createTileTexture(uint32_t width, uint32_t height) {
    // The names are zero on the first call from the constructor. Later calls must delete and
    // recreate, because storage made by glTextureStorage2D cannot change size.
    if (tileTextures[0]) {
        glDeleteTextures(static_cast<GLsizei>(tileTextures.size()), tileTextures.data());
        glDeleteTextures(1, &depthTileTexture);
    }
    // Rounds up so that a partly covered tile at the edge gets a texel too: a width of two tiles
    // and one pixel gives three columns.
    const GLsizei columns = static_cast<GLsizei>((width + LightTileSize - 1) / LightTileSize);
    const GLsizei rows = static_cast<GLsizei>((height + LightTileSize - 1) / LightTileSize);
    glCreateTextures(GL_TEXTURE_2D, static_cast<GLsizei>(tileTextures.size()), tileTextures.data());
    glCreateTextures(GL_TEXTURE_2D, 1, &depthTileTexture);
    for (const uint32_t texture : tileTextures) {
        glTextureStorage2D(texture, 1, GL_RGBA32UI, columns, rows);
        // Integer textures are complete only with nearest filtering.
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glTextureStorage2D(depthTileTexture, 1, GL_RGBA32UI, columns, rows);
    glTextureParameteri(depthTileTexture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(depthTileTexture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void LightingPass::cullByDepth(uint32_t screenTiles) {
    // The GPU writes at most as many entries as the screen lists hold; the store only grows.
    const std::size_t entries = std::max<std::size_t>(tiles.indices.size(), 1);
    if (entries > lightIndexCapacity) {
        // At least doubling keeps a slowly growing list from reallocating each frame: a capacity
        // of 1000 that needs 1001 becomes 2000, while a need of 5000 gives 5000. The old contents
        // are lost, which is harmless because the dispatch below writes the lists anew.
        lightIndexCapacity = std::max(entries, lightIndexCapacity * 2);
        glNamedBufferData(lightIndexBuffer, static_cast<GLsizeiptr>(lightIndexCapacity * sizeof(uint32_t)),
                          nullptr, GL_DYNAMIC_COPY);
    }
    glUseProgram(culling->program);
    glBindTextureUnit(ORB_SOURCE_UNIT, target->depthTexture);
    glBindTextureUnit(ORB_SCREEN_TILE_UNIT, screenTiles);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_SCREEN_LIGHT_INDEX_BUFFER, screenIndexBuffer);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_LIGHT_INDEX_BUFFER, lightIndexBuffer);
    glBindImageTexture(ORB_DESTINATION_IMAGE, depthTileTexture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32UI);
    glUniform2i(culling->uniformLocation("u_Tiles"), tiles.tilesX, tiles.tilesY);
    glUniform2i(culling->uniformLocation("u_RenderSize"), tiles.width, tiles.height);
    // Divides by 8 rounding up, so leftover tiles still get a group: 120 x 68 tiles dispatch 15 x
    // 9 groups.
    glDispatchCompute(static_cast<GLuint>(tiles.tilesX + 7) / 8, static_cast<GLuint>(tiles.tilesY + 7) / 8,
                      1);
    // Shader writes are not ordered against later reads by themselves. The first bit covers the
    // index buffer, the second the tile texture, which the lighting draws read through a sampler.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
    // The units held the depth and the screen tiles only for the dispatch.
    const uint32_t white = RenderCommand::whiteTexture();
    glBindTextureUnit(ORB_SOURCE_UNIT, white);
    glBindTextureUnit(ORB_SCREEN_TILE_UNIT, white);
    // Puts back the program the render pass began with, as the dispatch ran in the middle of that
    // pass.
    glUseProgram(pass.shader->program);
}

uint32_t LightingPass::colorTexture() const {
    return target->colorTextures[0];
}

void LightingPass::resize(uint32_t width, uint32_t height, uint32_t depthTexture) {
    // Point the target at the new depth texture before its own colour texture is rebuilt, so
    // the old (deleted) depth name is never attached.
    FramebufferSpecification& spec = target->specification;
    spec.existingDepthTexture = depthTexture;
    spec.existingDepthLevel = 0;
    target->resize(width, height);
    glNamedFramebufferTexture(target->id, GL_DEPTH_ATTACHMENT, depthTexture, 0);
    // Kept in step by hand because cullByDepth reads the depth through this field.
    target->depthTexture = depthTexture;
    createTileTexture(width, height);
}

void LightingPass::execute(const FrameData& frame, const ShadowPass& shadows) {
    // The render size can change without a resize of the target, so it is compared each frame. It
    // must fit in the target, whose size the tile textures were made for.
    if (tiles.width != static_cast<int>(frame.renderWidth) ||
        tiles.height != static_cast<int>(frame.renderHeight))
        tiles.resize(static_cast<int>(frame.renderWidth), static_cast<int>(frame.renderHeight));
    pass.areaWidth = frame.renderWidth;
    pass.areaHeight = frame.renderHeight;
    if (frame.lights) {
        tiles.build(*frame.lights, frame.camera.viewProjection, frame.cameraNear);
        uploadLights(*frame.lights);
    } else {
        tiles.clear();
    }
    // The slots go round as 1, 2, 0, 1, starting with 1 on the first frame. The upload below
    // happens with or without lights, so the slot's ranges from three frames ago are replaced.
    tileSlot = (tileSlot + 1) % tileTextures.size();
    const uint32_t tileTexture = tileTextures[tileSlot];
    glTextureSubImage2D(tileTexture, 0, 0, 0, tiles.tilesX, tiles.tilesY, GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                        tiles.ranges.data());
    // Never empty: a buffer binding needs a store. A new store each frame (the driver orphans the
    // one the previous frame may still read).
    static const uint32_t none = 0;
    glNamedBufferData(
        screenIndexBuffer,
        static_cast<GLsizeiptr>(std::max<std::size_t>(tiles.indices.size(), 1) * sizeof(uint32_t)),
        tiles.indices.empty() ? &none : tiles.indices.data(), GL_DYNAMIC_DRAW);

    ++frameNumber;
    // beginRenderPass and the end of cullByDepth both use this program; the variants are switched
    // to per batch afterwards.
    pass.shader = plainProgram;
    RenderCommand::beginRenderPass(pass);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_LIGHT_LIST_BUFFER, lightListBuffer);
    // Both branches fill the same texture unit and buffer binding, so the lighting shader reads
    // its lists in the same way whichever made them.
    if (depthCulling) {
        cullByDepth(tileTexture);
        glBindTextureUnit(ORB_LIGHT_TILE_UNIT, depthTileTexture);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_LIGHT_INDEX_BUFFER, lightIndexBuffer);
    } else {
        glBindTextureUnit(ORB_LIGHT_TILE_UNIT, tileTexture);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_LIGHT_INDEX_BUFFER, screenIndexBuffer);
    }
    glBindTextureUnit(ORB_IRRADIANCE_UNIT, frame.irradianceTexture);
    glBindTextureUnit(ORB_PREFILTER_UNIT, frame.prefilterTexture);
    glBindTextureUnit(ORB_SHADOW_MAP_UNIT, shadows.shadowMap);
    glBindSampler(ORB_SHADOW_MAP_UNIT, shadows.sampler);
    // Without a sky its light adds nothing; without shadows the map holds none.
    const uint32_t frameFeatures =
        (frame.environmentIntensity > 0.0f ? SkyLight : 0u) | (frame.shadowsEnabled ? Shadows : 0u);
    for (const DrawList::Batch& batch : frame.opaque.batches) {
        // programFor switches program only on a variant's first use in the frame, so a batch
        // returning to an earlier variant depends on this call.
        RenderCommand::switchProgram(
            programFor(frameFeatures | materialFeatures(*batch.command.material), frame));
        RenderCommand::drawBatch(batch.command, batch.first);
    }
    // A sampler object overrides the parameters of whatever texture is on its unit, so leaving it
    // bound would affect later passes that use the unit.
    glBindSampler(ORB_SHADOW_MAP_UNIT, 0);
    RenderCommand::endRenderPass();
}

} // namespace OrbEngine
