// A line of text in one font and colour. The glyph quads are laid out relative to the pen start
// on the baseline (rebuilt when the content or the window size changes) and then moved to the
// anchor. Owned by its canvas; the font belongs to the font cache and outlives the element.
// A text without font draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/UiElement.h"

namespace OrbEngine {

class Font;

class UiText final : public UiElement {
public:
    static constexpr UiElementType Kind = UiElementType::Text;

    UiText() : UiElement(Kind) {}

    const std::vector<glm::vec4>& vertices() const override { return vertexList; }
    void update(bool layoutChanged, bool resized, uint32_t windowWidth, uint32_t windowHeight) override;

    glm::vec4 color{0.0f};  // RGBA 0..1
    std::string text;       // bytes; codes 32..127 have glyphs
    UiLength size;          // the font's nominal pixel size for this text
    float pixelSize = 0.0f; // resolved size
    Font* font = nullptr;
    bool kerning = true;
    bool contentDirty = true;
    std::vector<glm::vec4> glyphVertices; // relative to the pen start
    std::vector<glm::vec4> vertexList;    // positioned
    glm::vec2 extent{0.0f};               // largest x and y of the glyph quads, relative to the pen start
    uint32_t indexCount = 0;              // 6 per glyph quad
};

} // namespace OrbEngine
