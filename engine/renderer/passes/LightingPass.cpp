#include "engine/renderer/passes/LightingPass.h"

#include <epoxy/gl.h>

#include "engine/core/EngineContext.h"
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
    pass.shader = EngineContext::get().resourceManager->get<Shader>("pbr");
    pass.framebuffer = target.get();
    pass.clearColor = true;
    pass.depthWrite = false;
    pass.depthFunction = GL_LEQUAL;
}

LightingPass::~LightingPass() = default;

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
    target->depthTexture = depthTexture;
}

void LightingPass::execute(const FrameData& frame, const ShadowPass& shadows) {
    RenderCommand::beginRenderPass(pass);
    glBindTextureUnit(5, frame.irradianceTexture);
    glBindTextureUnit(6, frame.prefilterTexture);
    glBindTextureUnit(7, RenderCommand::brdfLookupTexture().id);
    glUniform1f(pass.shader->uniformLocation("u_EnvironmentIntensity"), frame.environmentIntensity);
    glBindTextureUnit(8, shadows.shadowMap);
    glBindSampler(8, shadows.sampler);
    for (const auto& [key, command] : frame.opaque.batches)
        RenderCommand::drawBatch(command, frame.opaque.instances.at(key));
    glBindSampler(8, 0);
    RenderCommand::endRenderPass();
}

} // namespace OrbEngine
