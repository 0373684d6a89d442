#include "engine/renderer/passes/ScreenPass.h"

#include "engine/core/ResourceManager.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"

namespace OrbEngine {

ScreenPass::ScreenPass(uint32_t width, uint32_t height) {
    FramebufferSpecification spec;
    spec.width = width;
    spec.height = height;
    spec.clearColor = {0, 1, 1, 1};
    spec.isDefaultTarget = true;
    windowTarget = std::make_unique<Framebuffer>(spec);
    pass.name = "screen";
    pass.shader = ResourceManager::current().get<Shader>("screen");
    pass.framebuffer = windowTarget.get();
    pass.clearColor = pass.clearDepth = true;
    pass.depthTest = false;
    material = std::make_unique<Material>("screenMaterial");
}

ScreenPass::~ScreenPass() = default;

void ScreenPass::resize(uint32_t width, uint32_t height) {
    windowTarget->resize(width, height);
}

void ScreenPass::execute(uint32_t scene, uint32_t bloom) {
    material->textures["u_FinalImage"] = {scene, 0};
    material->textures["u_BloomTexture"] = {bloom, 1};
    RenderCommand::beginRenderPass(pass);
    RenderCommand::drawFullscreenQuad(*material);
    RenderCommand::endRenderPass();
}

} // namespace OrbEngine
