// A filled disc with an optional outline and texture, laid out as a square of its diameter.
// Owned by its canvas; the texture belongs to the texture cache and outlives the element.
#pragma once

#include <vector>

#include <glm/vec4.hpp>

#include "engine/ui/UiElement.h"

namespace OrbEngine {

class Texture2D;

class UiCircle final : public UiElement {
public:
    static constexpr UiElementType Kind = UiElementType::Circle;

    UiCircle() : UiElement(Kind) {}

    const std::vector<glm::vec4>& vertices() const override { return vertexList; }
    void update(bool layoutChanged, bool resized, uint32_t windowWidth, uint32_t windowHeight) override;

    UiLength width;            // diameter
    float size = 0.0f;         // resolved diameter, pixels
    float lineWidth = 0.0f;    // outline, pixels
    glm::vec4 lineColor{0.0f}; // RGBA 0..1
    glm::vec4 fillColor{0.0f};
    Texture2D* texture = nullptr; // multiplies the fill colour
    bool contentDirty = true;
    std::vector<glm::vec4> vertexList; // v = 0 at the bottom edge
};

} // namespace OrbEngine
