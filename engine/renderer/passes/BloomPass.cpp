/*
 * Blurs a source image by drawing it down through seven textures and adding them back up, so the
 * first texture ends with the sum. The constructor creates the textures, one framebuffer and three
 * passes with fixed state. For each draw, execute attaches the destination level to that
 * framebuffer and binds the buffer entry holding the source's drawn size. The entries and the
 * draws must use the same sizes, so execute computes both from the frame's render size before it
 * draws anything. A later pass reads the outcome through result and bindResultArea.
 */
#include "engine/renderer/passes/BloomPass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"

namespace OrbEngine {

std::array<glm::ivec2, 7> bloomLevelSizes(uint32_t width, uint32_t height) {
    std::array<glm::ivec2, 7> sizes{};
    float w = static_cast<float>(width), h = static_cast<float>(height);
    for (auto& size : sizes) {
        // Halving comes before the first store, so the first level is already half the window.
        // 1920 x 1080 gives 960 x 540, 480 x 270, 240 x 135, 120 x 67, 60 x 33, 30 x 16 and 15 x
        // 8; the fractions are cut off only in the stored sizes.
        w *= 0.5f;
        h *= 0.5f;
        // A level must have at least one texel, or its framebuffer cannot be complete.
        size = {std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
    }
    return sizes;
}

BloomPass::BloomPass(uint32_t width, uint32_t height) {
    // The levels come first because the framebuffer below is built around the first one's size and
    // GL name.
    createLevels(width, height);
    FramebufferSpecification spec;
    spec.width = static_cast<uint32_t>(levels[0]->width);
    spec.height = static_cast<uint32_t>(levels[0]->height);
    spec.clearColor = {0, 0, 0, 1};
    spec.useExistingColor = true;
    spec.existingColorTexture = levels[0]->id;
    target = std::make_unique<Framebuffer>(spec);

    ResourceManager& resources = ResourceManager::current();
    downPass.name = upPass.name = firstDownPass.name = "bloom";
    downPass.shader = resources.get<Shader>("bloomDownSample");
    firstDownPass.shader = resources.get<Shader>(shaderVariantName("bloomDownSample", {"ORB_FROM_SCENE"}));
    firstDownPass.framebuffer = target.get();
    firstDownPass.clearColor = true;
    firstDownPass.depthTest = firstDownPass.depthWrite = false;
    downPass.framebuffer = target.get();
    downPass.clearColor = true;
    downPass.depthTest = downPass.depthWrite = false;
    upPass.shader = resources.get<Shader>("bloomUpSample");
    upPass.framebuffer = target.get();
    upPass.depthTest = upPass.depthWrite = false;
    // Source and destination both count in full, so an upsampled level is added to what the down
    // pass left in the larger one. Clearing in this pass would throw that away.
    upPass.blend = true;
    upPass.blendSource = GL_ONE;
    upPass.blendDestination = GL_ONE;
    empty = std::make_unique<Material>("EmptyMaterial");

    // An offset given to glBindBufferRange must be a multiple of this alignment, and an entry is
    // bound as 16 bytes, so the stride is the larger of the two. With an alignment of 256, the
    // eight entries take 2048 bytes and entry 3 starts at 768.
    GLint alignment = 16;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    areaStride = static_cast<uint32_t>(std::max<GLint>(alignment, 16));
    glCreateBuffers(1, &areaBuffer);
    glNamedBufferData(areaBuffer, areaStride * (levels.size() + 1), nullptr, GL_DYNAMIC_DRAW);
}

BloomPass::~BloomPass() {
    // The buffer name can be deleted only while there is a GL context, and this object may be
    // destroyed after it.
    if (GLContext::alive())
        glDeleteBuffers(1, &areaBuffer);
}

void BloomPass::bindResultArea() const {
    // One stride in is entry 1, the first level's area; entry 0 describes the scene.
    glBindBufferRange(GL_UNIFORM_BUFFER, ORB_AREA_BLOCK, areaBuffer, areaStride, 16);
}

void BloomPass::createLevels(uint32_t width, uint32_t height) {
    const auto sizes = bloomLevelSizes(width, height);
    // Half floats: ample range and precision for a glow, and cheaper to filter and blend than
    // 32-bit levels (about a fifth of the chain's time under a software rasteriser).
    for (std::size_t i = 0; i < levels.size(); ++i)
        // Four channels: GL 4.5 does not require three-channel float formats to be renderable.
        levels[i] = std::make_unique<Texture2D>(TextureFormat::RGBA16F, sizes[i].x, sizes[i].y, 1.0f);
}

void BloomPass::resize(uint32_t width, uint32_t height) {
    // The framebuffer is not rebuilt here: execute attaches a level's current texture before each
    // draw.
    createLevels(width, height);
}

uint32_t BloomPass::result() const {
    return levels[0]->id;
}

void BloomPass::execute(const FrameData& frame, uint32_t source) {
    // The render size may be smaller than the size the levels were made for, and then only part of
    // each texture is used. It must not be larger, or the areas would reach past the textures.
    areas = bloomLevelSizes(frame.renderWidth, frame.renderHeight);
    // Entry 0: the scene's drawn part; entry i + 1: level i's.
    std::vector<uint8_t>& entries = areaData;
    entries.assign(areaStride * (levels.size() + 1), 0);
    auto store = [&](std::size_t entry, glm::ivec2 area) {
        // The shader block takes the area as two floats, so the integers are converted before
        // their bytes are copied. The rest of the entry stays zero.
        const glm::vec2 value(area);
        std::memcpy(entries.data() + entry * areaStride, &value, sizeof value);
    };
    store(0, glm::ivec2(static_cast<int>(frame.renderWidth), static_cast<int>(frame.renderHeight)));
    for (std::size_t i = 0; i < areas.size(); ++i)
        store(i + 1, areas[i]);
    glNamedBufferData(areaBuffer, static_cast<GLsizeiptr>(entries.size()), entries.data(), GL_DYNAMIC_DRAW);

    // Draws into the drawn part of `level`, reading the source described by entry `from`.
    auto begin = [&](RenderPass& pass, std::size_t level, std::size_t from) {
        const Texture2D& texture = *levels[level];
        target->setColorAttachment(texture.id, static_cast<uint32_t>(texture.width),
                                   static_cast<uint32_t>(texture.height));
        pass.areaWidth = static_cast<uint32_t>(areas[level].x);
        pass.areaHeight = static_cast<uint32_t>(areas[level].y);
        RenderCommand::beginRenderPass(pass);
        glBindBufferRange(GL_UNIFORM_BUFFER, ORB_AREA_BLOCK, areaBuffer,
                          static_cast<GLintptr>(from * areaStride), 16);
    };
    // The first down-sampling (its own, cheaper filter) keeps only what is above the threshold.
    begin(firstDownPass, 0, 0);
    glBindTextureUnit(ORB_SOURCE_UNIT, source);
    glUniform1i(firstDownPass.shader->uniformLocation("u_UseThreshold"), 1);
    RenderCommand::drawFullscreenQuad(*empty);
    RenderCommand::endRenderPass();

    // Six draws, each reading level i and writing level i + 1. Level i's area is entry i + 1, so
    // the destination level and the source entry happen to have the same number.
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        begin(downPass, i + 1, i + 1);
        // A uniform keeps its value in its program, so setting it in the first round serves all
        // six. It must follow begin, since glUniform1i writes to the program in use.
        if (i == 0)
            glUniform1i(downPass.shader->uniformLocation("u_UseThreshold"), 0);
        glBindTextureUnit(ORB_SOURCE_UNIT, levels[i]->id);
        RenderCommand::drawFullscreenQuad(*empty);
        RenderCommand::endRenderPass();
    }
    // Runs from level 6 down to level 1, adding level i onto level i - 1; the first round reads
    // level 6 through entry 7 and writes level 5. A level has received all that lies below it
    // before it is read itself. Stopping at 1 keeps the unsigned i - 1 from wrapping.
    for (std::size_t i = levels.size() - 1; i >= 1; --i) {
        begin(upPass, i - 1, i + 1);
        glBindTextureUnit(ORB_SOURCE_UNIT, levels[i]->id);
        RenderCommand::drawFullscreenQuad(*empty);
        RenderCommand::endRenderPass();
    }
}

} // namespace OrbEngine
