#include "assets/engine/shaders/bindings.h"
#include "engine/renderer/passes/BloomPass.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "engine/core/ResourceManager.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"

namespace OrbEngine {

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

BloomPass::BloomPass(uint32_t width, uint32_t height) {
    createLevels(width, height);
    FramebufferSpecification spec;
    spec.width = static_cast<uint32_t>(levels[0]->width);
    spec.height = static_cast<uint32_t>(levels[0]->height);
    spec.clearColor = {0, 0, 0, 1};
    spec.useExistingColor = true;
    spec.existingColorTexture = levels[0]->id;
    target = std::make_unique<Framebuffer>(spec);

    ResourceManager& resources = ResourceManager::current();
    downPass.name = upPass.name = "bloom";
    downPass.shader = resources.get<Shader>("bloomDownSample");
    downPass.framebuffer = target.get();
    downPass.clearColor = true;
    downPass.depthTest = downPass.depthWrite = false;
    upPass.shader = resources.get<Shader>("bloomUpSample");
    upPass.framebuffer = target.get();
    upPass.depthTest = upPass.depthWrite = false;
    upPass.blend = true;
    upPass.blendSource = GL_ONE;
    upPass.blendDestination = GL_ONE;
    empty = std::make_unique<Material>("EmptyMaterial");
}

BloomPass::~BloomPass() = default;

void BloomPass::createLevels(uint32_t width, uint32_t height) {
    const auto sizes = bloomLevelSizes(width, height);
    // Half floats: ample range and precision for a glow, and cheaper to filter and blend than
    // 32-bit levels (about a fifth of the chain's time under a software rasteriser).
    for (std::size_t i = 0; i < levels.size(); ++i)
        // Four channels: GL 4.5 does not require three-channel float formats to be renderable.
        levels[i] = std::make_unique<Texture2D>(TextureFormat::RGBA16F, sizes[i].x, sizes[i].y, 1.0f);
}

void BloomPass::resize(uint32_t width, uint32_t height) {
    createLevels(width, height);
}

uint32_t BloomPass::result() const {
    return levels[0]->id;
}

void BloomPass::execute(uint32_t source) {
    auto retarget = [&](const Texture2D& level) {
        target->setColorAttachment(level.id, static_cast<uint32_t>(level.width),
                                   static_cast<uint32_t>(level.height));
    };
    retarget(*levels[0]);
    RenderCommand::beginRenderPass(downPass);
    glBindTextureUnit(ORB_SOURCE_UNIT, source);
    const GLint useThreshold = downPass.shader->uniformLocation("u_UseThreshold");
    glUniform1i(useThreshold, 1);
    RenderCommand::drawFullscreenQuad(*empty);
    RenderCommand::endRenderPass();
    glUniform1i(useThreshold, 0);

    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        retarget(*levels[i + 1]);
        RenderCommand::beginRenderPass(downPass);
        glBindTextureUnit(ORB_SOURCE_UNIT, levels[i]->id);
        RenderCommand::drawFullscreenQuad(*empty);
        RenderCommand::endRenderPass();
    }
    for (std::size_t i = levels.size() - 1; i >= 1; --i) {
        retarget(*levels[i - 1]);
        RenderCommand::beginRenderPass(upPass);
        glBindTextureUnit(ORB_SOURCE_UNIT, levels[i]->id);
        RenderCommand::drawFullscreenQuad(*empty);
        RenderCommand::endRenderPass();
    }
}

} // namespace OrbEngine
