/*
 * Draws the frame's opaque batches into a depth target, with one shared material in place of their
 * own, so that the lighting pass can test against the result. The target is cleared and refilled
 * on each execute.
 */
#include "engine/renderer/passes/DepthPrePass.h"

#include "engine/core/ResourceManager.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"

namespace OrbEngine {

DepthPrePass::DepthPrePass(uint32_t width, uint32_t height) {
    FramebufferSpecification spec;
    spec.width = width;
    spec.height = height;
    spec.clearColor = {0, 0, 0, 0};
    spec.depthAttachment = true;
    target = std::make_unique<Framebuffer>(spec);
    pass.name = "predepth";
    pass.shader = ResourceManager::current().get<Shader>("preDepth");
    pass.framebuffer = target.get();
    pass.clearDepth = true;
    depthOnly = std::make_unique<Material>("EmptyMaterial");
}

DepthPrePass::~DepthPrePass() = default;

uint32_t DepthPrePass::depthTexture() const {
    return target->depthTexture;
}

void DepthPrePass::resize(uint32_t width, uint32_t height) {
    // Must run before LightingPass::resize, which has to be given the new texture's name.
    target->resize(width, height);
}

void DepthPrePass::execute(const FrameData& frame) {
    pass.areaWidth = frame.renderWidth;
    pass.areaHeight = frame.renderHeight;
    RenderCommand::beginRenderPass(pass);
    for (const DrawList::Batch& batch : frame.opaque.batches) {
        // Only this copy loses its material; the lighting pass later picks its shader variant from
        // the one in the batch.
        DrawCommand depth = batch.command;
        depth.material = depthOnly.get();
        RenderCommand::drawBatch(depth, batch.first);
    }
    RenderCommand::endRenderPass();
}

} // namespace OrbEngine
