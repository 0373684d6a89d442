// A filled rectangle with an optional outline along its inner edge and an optional texture.
// It also keeps hit-test bounds in mouse coordinates (y measured down from the window's top).
// Owned by its canvas; the texture belongs to the texture cache and outlives the element.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/UiElement.h"

namespace OrbEngine {

class Texture2D;

class UiRect final : public UiElement {
public:
    static constexpr UiElementType Kind = UiElementType::Rect;

    UiRect() : UiElement(Kind) {}

    const std::vector<glm::vec4>& vertices() const override { return vertexList; }
    void update(bool layoutChanged, bool resized, uint32_t windowWidth, uint32_t windowHeight) override;

    // Whether a mouse position (pixels from the top-left corner) lies on the rectangle as of its
    // last update; the edges count as inside.
    bool containsPoint(glm::vec2 mouse) const {
        return bounds.x <= mouse.x && mouse.x <= bounds.z && bounds.y <= mouse.y && mouse.y <= bounds.w;
    }

    UiLength width;
    UiLength height;
    glm::vec2 size{0.0f};      // resolved width and height, pixels
    float lineWidth = 0.0f;    // outline, pixels
    glm::vec4 lineColor{0.0f}; // RGBA 0..1
    glm::vec4 fillColor{0.0f};
    Texture2D* texture = nullptr; // multiplies the fill colour
    bool contentDirty = true;
    std::vector<glm::vec4> vertexList; // v = 1 at the bottom edge, so images stand upright
    glm::vec4 bounds{0.0f};            // left, top, right, bottom; top and bottom from the window top
};

} // namespace OrbEngine
