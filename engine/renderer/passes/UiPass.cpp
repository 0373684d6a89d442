#include "engine/renderer/passes/UiPass.h"

#include <epoxy/gl.h>

#include "engine/core/EngineContext.h"
#include "engine/core/Log.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiCanvasComponent.h"

namespace OrbEngine {

namespace {

// The slot of a GL texture name in a batch's slot list, appended when new. The count may end
// one above the limit; the caller's check turns that into the fatal error.
template <std::size_t N>
float slotOf(uint32_t name, std::array<uint32_t, N>& slots, uint32_t& count) {
    for (uint32_t i = 0; i < count; ++i)
        if (slots[i] == name)
            return static_cast<float>(i);
    slots[count] = name;
    return static_cast<float>(count++);
}

// The indices of the whole quads among `vertexCount` vertices.
uint32_t quadIndices(std::size_t vertexCount) {
    return static_cast<uint32_t>(vertexCount / 4 * 6);
}

void checkLimits(const UiBatch& batch) {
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

UiPass::UiPass(Framebuffer& windowTarget) {
    ResourceManager& resources = *EngineContext::get().resourceManager;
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

void UiPass::collect(UiCanvasComponent& canvas, std::map<uint32_t, UiBatch>& batches) {
    UiBatch* batch = nullptr;
    int32_t batchZ = 0;
    // Elements are separate heap objects visited in hash order, so each visit would start with a
    // cache miss; fetching a few elements ahead overlaps those misses.
    auto ahead = canvas.elements.begin();
    for (int i = 0; i < 4 && ahead != canvas.elements.end(); ++i)
        ++ahead;
    for (const auto& [id, element] : canvas.elements) {
        if (ahead != canvas.elements.end()) {
            __builtin_prefetch(ahead->second.get());
            ++ahead;
        }
        if (!batch || element->zIndex != batchZ) {
            batchZ = element->zIndex;
            auto [it, created] = batches.try_emplace(static_cast<uint32_t>(batchZ));
            if (created && !spare.empty()) {
                it->second = std::move(spare.back());
                spare.pop_back();
            }
            batch = &it->second;
        }

        switch (element->type) {
        case UiElementType::Circle: {
            const auto& circle = static_cast<const UiCircle&>(*element);
            const float slot =
                circle.texture ? slotOf(circle.texture->id, batch->textures, batch->textureCount) : -1.0f;
            for (const glm::vec4& v : circle.vertexList)
                batch->circleVertices.push_back(
                    CircleVertex{v, circle.lineColor, circle.fillColor, circle.size, circle.lineWidth, slot});
            // Six indices per quad pushed: an element never laid out (a window of size 0) has none.
            batch->circleIndexCount += quadIndices(circle.vertexList.size());
            break;
        }
        case UiElementType::Rect: {
            const auto& rect = static_cast<const UiRect&>(*element);
            const float slot =
                rect.texture ? slotOf(rect.texture->id, batch->textures, batch->textureCount) : -1.0f;
            for (const glm::vec4& v : rect.vertexList)
                batch->rectVertices.push_back(
                    RectVertex{v, rect.lineColor, rect.fillColor, rect.size, rect.lineWidth, slot});
            batch->rectIndexCount += quadIndices(rect.vertexList.size());
            break;
        }
        case UiElementType::Text: {
            const auto& text = static_cast<const UiText&>(*element);
            if (!text.font)
                break;
            const float slot = slotOf(text.font->atlas->id, batch->fonts, batch->fontCount);
            for (const glm::vec4& v : text.vertexList)
                batch->textVertices.push_back(TextVertex{v, text.color, slot});
            batch->textIndexCount += text.indexCount;
            break;
        }
        }
        checkLimits(*batch);
    }
}

void drawUiBatch(UiBatch& batch, RenderPass& circlePass, RenderPass& rectPass, RenderPass& textPass) {
    // A texture that failed to decode has no GL name; white keeps its element's fill colour.
    for (uint32_t i = 0; i < batch.textureCount; ++i)
        glBindTextureUnit(i, batch.textures[i] ? batch.textures[i] : RenderCommand::whiteTexture());
    drawUiKind(circlePass, RenderCommand::circleVertexArray(), batch.circleVertices, batch.circleIndexCount);
    drawUiKind(rectPass, RenderCommand::rectVertexArray(), batch.rectVertices, batch.rectIndexCount);
    for (uint32_t i = 0; i < batch.fontCount; ++i)
        glBindTextureUnit(i, batch.fonts[i]);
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
