#include "engine/renderer/passes/UiPass.h"

#include <algorithm>
#include <array>

#include <epoxy/gl.h>

#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

namespace {

template <typename Vertex>
void drawUiKind(RenderPass& pass, VertexArray& array, const std::vector<Vertex>& vertices,
                uint32_t indexCount) {
    if (indexCount == 0)
        return;
    RenderCommand::beginRenderPass(pass);
    array.bind();
    array.vertexBuffers.front()->setData(vertices.data(), vertices.size() * sizeof(Vertex));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
    RenderCommand::countDraw(1, indexCount / 3);
    RenderCommand::endRenderPass();
}

} // namespace

void checkUiBatchLimits(const UiBatch& batch) {
    if (batch.circleIndexCount > MaxUiIndicesPerKind)
        FatalError("Cannot render that many UICircles");
    if (batch.rectIndexCount > MaxUiIndicesPerKind)
        FatalError("Cannot render that many UIRects");
    if (batch.textIndexCount > MaxUiIndicesPerKind)
        FatalError("Cannot render that many UIText");
    if (batch.textureCount > MaxUiTextures)
        FatalError("Cannot render that many different Textures on a single z-index");
    if (batch.fontCount > MaxUiFonts)
        FatalError("Cannot render that many different Fonts on a single z-index");
}
UiPass::UiPass(Framebuffer& windowTarget) {
    ResourceManager& resources = ResourceManager::current();
    for (RenderPass* pass : {&circlePass, &rectPass, &textPass}) {
        pass->name = "ui";
        pass->framebuffer = &windowTarget;
        pass->depthTest = pass->depthWrite = false;
        pass->blend = true;
    }
    circlePass.shader = resources.get<Shader>("uiCircle");
    rectPass.shader = resources.get<Shader>("uiRect");
    textPass.shader = resources.get<Shader>("uiText");
}

UiBatch& UiPass::batchFor(std::map<uint32_t, UiBatch>& batches, uint32_t zIndex) {
    auto [it, created] = batches.try_emplace(zIndex);
    if (created && !spare.empty()) {
        it->second = std::move(spare.back());
        spare.pop_back();
    }
    return it->second;
}

void drawUiBatch(UiBatch& batch, RenderPass& circlePass, RenderPass& rectPass, RenderPass& textPass) {
    // Every unit the programs declare is bound: a texture that failed to decode has no GL name,
    // and white keeps its element's fill colour; units the batch leaves empty get white too.
    // Left alone they would hold what earlier passes bound (this frame's render targets, cube and
    // array textures), textures of the wrong kind for these samplers, which also cost Mesa's
    // software rasteriser 2 ms a frame in the game's HUD.
    std::array<uint32_t, MaxUiTextures> units;
    units.fill(RenderCommand::whiteTexture());
    for (uint32_t i = 0; i < batch.textureCount; ++i)
        if (batch.textures[i])
            units[i] = batch.textures[i];
    glBindTextures(0, static_cast<GLsizei>(units.size()), units.data());
    drawUiKind(circlePass, RenderCommand::circleVertexArray(), batch.circleVertices, batch.circleIndexCount);
    drawUiKind(rectPass, RenderCommand::rectVertexArray(), batch.rectVertices, batch.rectIndexCount);
    units.fill(RenderCommand::whiteTexture());
    std::copy_n(batch.fonts.begin(), batch.fontCount, units.begin());
    glBindTextures(0, static_cast<GLsizei>(MaxUiFonts), units.data());
    drawUiKind(textPass, RenderCommand::textVertexArray(), batch.textVertices, batch.textIndexCount);

    batch.circleVertices.clear();
    batch.rectVertices.clear();
    batch.textVertices.clear();
    batch.circleIndexCount = batch.rectIndexCount = batch.textIndexCount = 0;
    batch.textureCount = batch.fontCount = 0;
}

void UiPass::execute(std::map<uint32_t, UiBatch>& batches) {
    for (auto& [z, batch] : batches) {
        drawUiBatch(batch, circlePass, rectPass, textPass);
        spare.push_back(std::move(batch));
    }
    batches.clear();
}

} // namespace OrbEngine
