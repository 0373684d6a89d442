// What the UI renderer collects for one z-index in one frame: one vertex stream per element kind
// and the textures and font atlases they sample.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "assets/engine/shaders/bindings.h"

namespace OrbEngine {

// One corner of a UI circle's quad.
struct CircleVertex {
    glm::vec4 positionUv; // x, y in window pixels (origin bottom-left), u, v
    glm::vec4 lineColor;
    glm::vec4 fillColor;
    float size;        // diameter in pixels
    float lineWidth;   // pixels
    float textureSlot; // -1 without texture
};
static_assert(sizeof(CircleVertex) == 60);

// One corner of a UI rectangle's quad; position, colours and texture as for a circle.
struct RectVertex {
    glm::vec4 positionUv;
    glm::vec4 lineColor;
    glm::vec4 fillColor;
    glm::vec2 size; // width, height in pixels
    float lineWidth;
    float textureSlot;
};
static_assert(sizeof(RectVertex) == 64);

// One corner of a glyph's quad; fontSlot picks the batch's font atlas.
struct TextVertex {
    glm::vec4 positionUv;
    glm::vec4 color;
    float fontSlot;
};
static_assert(sizeof(TextVertex) == 36);

inline constexpr uint32_t MaxUiIndicesPerKind = 30000; // 5000 quads
inline constexpr uint32_t MaxUiTextures = ORB_UI_TEXTURE_UNITS;
inline constexpr uint32_t MaxUiFonts = ORB_UI_FONT_UNITS;

struct UiBatch {
    std::vector<CircleVertex> circleVertices;
    uint32_t circleIndexCount = 0;
    std::vector<RectVertex> rectVertices;
    uint32_t rectIndexCount = 0;
    std::vector<TextVertex> textVertices;
    uint32_t textIndexCount = 0;
    std::array<uint32_t, 16> textures{}; // GL names
    uint32_t textureCount = 0;
    std::array<uint32_t, 4> fonts{}; // GL names of font atlases
    uint32_t fontCount = 0;
};

// Fatal when a batch holds more than a kind's indices, textures or fonts can carry (the messages
// name the kind). Run after each element is added, before the next can overflow the slot lists.
void checkUiBatchLimits(const UiBatch& batch);

class Renderer;

// What Renderer::submitCanvas takes: a UI canvas, which adds its laid-out elements to the
// renderer's batch of each element's z-index (Renderer::uiBatch).
class UiCanvasSource {
public:
    // Adds the laid-out elements to the renderer's batches of their z-indices.
    virtual void addToBatches(Renderer& renderer) = 0;

protected:
    ~UiCanvasSource() = default;
};

struct RenderPass;

// Draws one batch with the UI passes: its textures bound to units 0.., circles, rectangles,
// then its fonts bound to units 0.. and texts, each kind with one indexed draw. Leaves the batch
// empty with its vertex storage, for the caller to reuse.
void drawUiBatch(UiBatch& batch, RenderPass& circlePass, RenderPass& rectPass, RenderPass& textPass);

} // namespace OrbEngine
