// The base of the 2D UI elements (circles, rectangles, texts) that a canvas lays out against the
// window. Positions are window pixels with the origin at the bottom-left corner and y up; an
// element is placed by an anchor computed from its edge distances and hangs off that anchor by
// its alignment. An element owns only its vertex lists; it is owned by its canvas, and
// UiCanvasComponent::removeElement or the canvas's destruction destroys it.
//
// Dirty flags: whoever changes top/right/bottom/left/xAlign/yAlign sets layoutDirty; whoever
// changes any other field sets the kind's contentDirty. Changes take effect at the next canvas
// update; without the flag the old vertices stay.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace OrbEngine {

enum class UiElementType : int32_t { Circle = 0, Rect = 1, Text = 2 };
enum class LengthUnit : int32_t { Pixels = 0, ViewportWidth = 1, ViewportHeight = 2 };
enum class HorizontalAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
enum class VerticalAlignment : int32_t { Top = 0, Center = 1, Bottom = 2 };

// A length of the UI: pixels or a share of the window's width or height.
struct UiLength {
    float value = 0.0f; // pixels, or a fraction (0..1) of the window width or height
    LengthUnit unit = LengthUnit::Pixels;

    // Edge distances use a negative value for "not set".
    bool isSet() const { return value >= 0.0f; }
    // The length in pixels for a window of that size.
    float resolve(float windowWidth, float windowHeight) const {
        switch (unit) {
        case LengthUnit::ViewportWidth:
            return windowWidth * value;
        case LengthUnit::ViewportHeight:
            return windowHeight * value;
        case LengthUnit::Pixels:
            break;
        }
        return value;
    }
};

inline constexpr UiLength UnsetEdge{-1.0f, LengthUnit::Pixels};

// "12" is 12 pixels; "50vw" is half the window width, "10vh" a tenth of its height (the suffix
// counts only after at least one character). Empty when the number does not parse.
std::optional<UiLength> parseUiLength(std::string_view text);
// "r g b a": four decimal numbers separated by single spaces. Empty otherwise.
std::optional<glm::vec4> parseUiColor(std::string_view text);

// Lengths in code as in scene files: vw(50) is half the window's width, vh(10) a tenth of its
// height.
inline UiLength vw(float percent) {
    return {percent / 100.0f, LengthUnit::ViewportWidth};
}
// `percent` of the window's height.
inline UiLength vh(float percent) {
    return {percent / 100.0f, LengthUnit::ViewportHeight};
}

// Where the quad's bottom-left corner sits relative to the anchor for an element of `size`.
glm::vec2 alignmentOffset(HorizontalAlignment x, VerticalAlignment y, glm::vec2 size);

class UiElement {
public:
    // An element of that kind; its subclass sets the rest.
    explicit UiElement(UiElementType kind) : type(kind) {}
    virtual ~UiElement() = default;
    UiElement(const UiElement&) = delete;
    UiElement& operator=(const UiElement&) = delete;

    // The final vertices (x, y, u, v) in window pixels, four per quad.
    virtual const std::vector<glm::vec4>& vertices() const = 0;
    // Rebuilds what the flags and the window size require; the anchor is already computed.
    virtual void update(bool layoutChanged, bool resized, uint32_t windowWidth, uint32_t windowHeight) = 0;

    HorizontalAlignment xAlign = HorizontalAlignment::Left;
    VerticalAlignment yAlign = VerticalAlignment::Top;
    glm::vec2 anchor{0.0f}; // window pixels, computed by the canvas
    const UiElementType type;
    UiLength top = UnsetEdge;
    UiLength right = UnsetEdge;
    UiLength bottom = UnsetEdge;
    UiLength left = UnsetEdge;
    int32_t zIndex = 0; // higher draws later; negative ones draw after all others (unsigned order)
    bool layoutDirty = true;
};

// Anchors the element's centre at (left, top).
inline void centreAt(UiElement& element, UiLength left, UiLength top) {
    element.left = left;
    element.top = top;
    element.xAlign = HorizontalAlignment::Center;
    element.yAlign = VerticalAlignment::Center;
    element.layoutDirty = true;
}

} // namespace OrbEngine
