/*
 * Combines the scene and bloom images and puts the result in the window. When the render size
 * reaches the window's, one pass draws straight into it; otherwise that pass fills an offscreen
 * image and a second one scales it up. The combining draw relies on the area block its caller has
 * bound, as by BloomPass::bindResultArea, while the scaling draw binds its own.
 */
#include "engine/renderer/passes/ScreenPass.h"

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"

namespace OrbEngine {

ScreenPass::ScreenPass(uint32_t width, uint32_t height, uint32_t targetW, uint32_t targetH)
    : targetWidth(targetW), targetHeight(targetH) {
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
    upscalePass.shader = ResourceManager::current().get<Shader>("upscale");
    upscalePass.depthTest = false;
    material = std::make_unique<Material>("screenMaterial");
    upscaleMaterial = std::make_unique<Material>("upscaleMaterial");
    glCreateBuffers(1, &areaBuffer);
}

ScreenPass::~ScreenPass() {
    if (GLContext::alive())
        glDeleteBuffers(1, &areaBuffer);
}

void ScreenPass::resize(uint32_t width, uint32_t height, uint32_t targetW, uint32_t targetH) {
    windowTarget->resize(width, height);
    targetWidth = targetW;
    targetHeight = targetH;
    // Without an offscreen image there is nothing to resize, and the sizes just stored will be
    // used when it is made.
    if (composeTarget)
        composeTarget->resize(targetWidth, targetHeight);
}

void ScreenPass::execute(const FrameData& frame, uint32_t scene, uint32_t bloom) {
    // Set on each call because the GL names change when the passes that own the textures are
    // resized.
    material->textures["u_FinalImage"] = {scene, ORB_SOURCE_UNIT};
    material->textures["u_BloomTexture"] = {bloom, ORB_BLOOM_UNIT};
    const FramebufferSpecification& window = windowTarget->specification;
    // Both dimensions must reach the window's. In a 1920 x 1080 window, a 1920 x 1080 render is
    // drawn directly, while 1920 x 1000 takes the two-step route.
    const bool direct = frame.renderWidth >= window.width && frame.renderHeight >= window.height;
    if (direct) {
        pass.framebuffer = windowTarget.get();
        // The pass is shared by both routes, so each sets the clear flags again rather than
        // inheriting them from the previous frame.
        pass.clearColor = pass.clearDepth = true;
    } else {
        if (!composeTarget) {
            FramebufferSpecification spec;
            spec.width = targetWidth;
            spec.height = targetHeight;
            spec.colorAttachments = {0}; // RGBA8
            composeTarget = std::make_unique<Framebuffer>(spec);
        }
        // The composed image covers its area and the blit the whole window: nothing to clear.
        pass.framebuffer = composeTarget.get();
        pass.clearColor = pass.clearDepth = false;
    }
    pass.areaWidth = frame.renderWidth;
    pass.areaHeight = frame.renderHeight;
    RenderCommand::beginRenderPass(pass);
    RenderCommand::drawFullscreenQuad(*material);
    RenderCommand::endRenderPass();
    if (direct)
        return;
    // Tells the scaling shader how much of the offscreen image was drawn. The rest is never
    // cleared and may hold older pixels. This binding replaces the one the combining draw used, so
    // it has to come after that draw.
    const glm::vec2 area(static_cast<float>(frame.renderWidth), static_cast<float>(frame.renderHeight));
    glNamedBufferData(areaBuffer, sizeof area, &area, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, ORB_AREA_BLOCK, areaBuffer);
    upscaleMaterial->textures["u_Source"] = {composeTarget->colorTextures[0], ORB_SOURCE_UNIT};
    RenderCommand::beginRenderPass(upscalePass);
    RenderCommand::drawFullscreenQuad(*upscaleMaterial);
    RenderCommand::endRenderPass();
}

} // namespace OrbEngine
