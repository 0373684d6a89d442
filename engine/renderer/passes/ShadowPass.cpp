/*
 * Renders depth as seen from the light into four layers of one texture and publishes the matrices
 * needed to look shadows up in it. The constructor makes the GL objects once; execute runs per
 * frame, first writing each cascade's matrix, far distance and texel size into the frame, then
 * uploading them, and last clearing and drawing the layers. One RenderPass serves all four layers,
 * its framebuffer swapped before each. layersHoldCasters carries over between frames and decides
 * whether the layers need touching while shadows are off.
 */
#include "engine/renderer/passes/ShadowPass.h"

#include <algorithm>

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

ShadowPass::ShadowPass(int32_t texels) : resolution(texels) {
    glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &shadowMap);
    glTextureStorage3D(shadowMap, 1, GL_DEPTH_COMPONENT32F, resolution, resolution, 4);
    glTextureParameteri(shadowMap, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(shadowMap, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(shadowMap, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTextureParameteri(shadowMap, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Lookups outside the map yield 1, the farthest depth, so under the sampler's less-or-equal
    // test a point beyond a cascade's edge counts as lit.
    const float border[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTextureParameterfv(shadowMap, GL_TEXTURE_BORDER_COLOR, border);

    // The map itself has no comparison mode; the lighting pass reads it through this sampler.
    glCreateSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    for (int32_t layer = 0; layer < 4; ++layer) {
        FramebufferSpecification spec;
        spec.width = spec.height = static_cast<uint32_t>(resolution);
        spec.useExistingDepth = true;
        spec.existingDepthTexture = shadowMap;
        spec.existingDepthLayer = layer;
        layers[static_cast<std::size_t>(layer)] = std::make_unique<Framebuffer>(spec);
    }
    Shader* program = ResourceManager::current().get<Shader>("dirShadowMap");
    pass.name = "shadow";
    pass.shader = program;
    pass.clearDepth = true;
    cascadeBlock = std::make_unique<UniformBuffer>(program->program, "DirShadowData", ORB_SHADOW_BLOCK);
    glCreateBuffers(1, &texelBlock);
    glNamedBufferData(texelBlock, sizeof(glm::vec4), nullptr, GL_DYNAMIC_DRAW);
    // Bound once: execute gives this same buffer name a new store, and a binding made with
    // glBindBufferBase follows the buffer's current store and size.
    glBindBufferBase(GL_UNIFORM_BUFFER, ORB_SHADOW_TEXEL_BLOCK, texelBlock);
    depthOnly = std::make_unique<Material>("EmptyMaterial");
    // The layers start undefined: clear them in the first frame, shadows or not.
    layersHoldCasters = true;
}

ShadowPass::~ShadowPass() {
    if (!GLContext::alive())
        return;
    glDeleteTextures(1, &shadowMap);
    glDeleteSamplers(1, &sampler);
    glDeleteBuffers(1, &texelBlock);
}

void ShadowPass::execute(FrameData& frame) {
    // Each cascade's depth runs from its nearest caster (or receiver) to its farthest receiver,
    // with a little room either side: the tightest range that still holds every shadow.
    constexpr float DepthMargin = 1.0f; // world units
    for (std::size_t c = 0; c < 4; ++c) {
        const CascadeVolume& volume = frame.cascades[c];
        // With casters from 3 and receivers from 10 to 50, the range becomes 2 to 51. Taking the
        // smaller near value keeps casters that stand in front of every receiver.
        frame.shadowBlock.lightSpace[c] =
            cascadeMatrix(volume, std::min(frame.casterNear[c], volume.receiverNear) - DepthMargin,
                          volume.receiverFar + DepthMargin, static_cast<float>(resolution));
        frame.shadowBlock.cascadeFar[static_cast<int>(c)] = volume.far;
        // The matrix's first row maps the cascade's half-width to 1.
        const glm::mat4& m = frame.shadowBlock.lightSpace[c];
        // glm indexes by column first, so the row is gathered from three columns. For a half-width
        // of 20 its length is 0.05, and at 2048 texels one texel covers 2 / (0.05 * 2048), about
        // 0.0195 world units.
        const float unitsToNdc = glm::length(glm::vec3(m[0][0], m[1][0], m[2][0]));
        frame.cascadeTexels[static_cast<int>(c)] = 2.0f / (unitsToNdc * static_cast<float>(resolution));
    }
    cascadeBlock->upload(&frame.shadowBlock, sizeof frame.shadowBlock);
    glNamedBufferData(texelBlock, sizeof frame.cascadeTexels, &frame.cascadeTexels, GL_DYNAMIC_DRAW);

    // Without shadows the layers are cleared once (to the far depth: everything lit) and then
    // left alone.
    if (!frame.shadowsEnabled && !layersHoldCasters)
        return;
    // In the first frame after shadows go off the flag is still true, so the layers are cleared
    // and false is stored; the next such frame returns above.
    layersHoldCasters = frame.shadowsEnabled;
    for (std::size_t c = 0; c < 4; ++c) {
        pass.framebuffer = layers[c].get();
        RenderCommand::beginRenderPass(pass);
        if (frame.shadowsEnabled) {
            glUniform1i(pass.shader->uniformLocation("u_Cascade"), static_cast<GLint>(c));
            const DrawList& casters = frame.shadowCasters[c];
            for (const DrawList::Batch& batch : casters.batches) {
                // A copy, so the material swap leaves the frame's caster list unchanged.
                DrawCommand depth = batch.command;
                depth.material = depthOnly.get();
                RenderCommand::drawBatch(depth, batch.first);
            }
        }
        RenderCommand::endRenderPass();
    }
}

} // namespace OrbEngine
