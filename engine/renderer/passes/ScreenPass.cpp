#include "assets/engine/shaders/bindings.h"
#include "engine/renderer/passes/ScreenPass.h"

#include <epoxy/gl.h>

#include "engine/core/ResourceManager.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"

namespace OrbEngine {

ScreenPass::ScreenPass(uint32_t width, uint32_t height, uint32_t renderWidth, uint32_t renderHeight) {
    FramebufferSpecification spec;
    spec.width = width;
    spec.height = height;
    spec.clearColor = {0, 1, 1, 1};
    spec.isDefaultTarget = true;
    windowTarget = std::make_unique<Framebuffer>(spec);
    pass.name = upscalePass.name = "screen";
    pass.shader = ResourceManager::current().get<Shader>("screen");
    pass.depthTest = false;
    upscalePass.framebuffer = windowTarget.get();
    upscalePass.depthTest = false;
    material = std::make_unique<Material>("screenMaterial");
    describeTargets(renderWidth, renderHeight);
}

ScreenPass::~ScreenPass() = default;

void ScreenPass::describeTargets(uint32_t renderWidth, uint32_t renderHeight) {
    const FramebufferSpecification& window = windowTarget->specification;
    if (renderWidth >= window.width && renderHeight >= window.height) {
        composeTarget.reset();
        pass.framebuffer = windowTarget.get();
        pass.clearColor = pass.clearDepth = true;
        return;
    }
    if (composeTarget) {
        composeTarget->resize(renderWidth, renderHeight);
    } else {
        FramebufferSpecification spec;
        spec.width = renderWidth;
        spec.height = renderHeight;
        spec.colorAttachments = {0}; // RGBA8
        composeTarget = std::make_unique<Framebuffer>(spec);
    }
    // The composed image covers its target and the blit the whole window: nothing to clear.
    pass.framebuffer = composeTarget.get();
    pass.clearColor = pass.clearDepth = false;
}

void ScreenPass::resize(uint32_t width, uint32_t height, uint32_t renderWidth, uint32_t renderHeight) {
    windowTarget->resize(width, height);
    describeTargets(renderWidth, renderHeight);
}

void ScreenPass::execute(uint32_t scene, uint32_t bloom) {
    material->textures["u_FinalImage"] = {scene, ORB_SOURCE_UNIT};
    material->textures["u_BloomTexture"] = {bloom, ORB_BLOOM_UNIT};
    RenderCommand::beginRenderPass(pass);
    RenderCommand::drawFullscreenQuad(*material);
    RenderCommand::endRenderPass();
    if (!composeTarget)
        return;
    const FramebufferSpecification& from = composeTarget->specification;
    const FramebufferSpecification& to = windowTarget->specification;
    RenderCommand::beginRenderPass(upscalePass);
    glBlitNamedFramebuffer(composeTarget->id, 0, 0, 0, static_cast<GLint>(from.width),
                           static_cast<GLint>(from.height), 0, 0, static_cast<GLint>(to.width),
                           static_cast<GLint>(to.height), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    RenderCommand::endRenderPass();
}

} // namespace OrbEngine
