// A horizontal slider made of a canvas's elements, for options screens and the like: a track
// ("<id>Track"), its filled part ("<id>Fill") and the value as text ("<id>Value") beside it. The
// value lies between a minimum and a maximum in whole steps; a pointer on the track sets it,
// keys or a pad's d-pad step it. A toggle is a slider of two values (UiSliderDesc::toggle).
//
// The canvas owns the elements; the slider points at them. removeElement() of one of them, or the
// canvas's destruction, invalidates the slider (remove() takes all three off). Main thread only.
#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/UiElement.h"

namespace OrbEngine {

class Font;
class UiCanvasComponent;
class UiRect;
class UiText;

// A slider's range, steps, place and look.
struct UiSliderDesc {
    float minimum = 0.0f;
    float maximum = 1.0f;
    float step = 0.1f; // > 0; the value is minimum + a whole number of steps, at most maximum
    // The track: its left edge, vertical centre, width and height; the value text starts at
    // `valueLeft`, vertically centred on the track too.
    UiLength left, top, width, height, valueLeft;
    Font* font = nullptr; // of the value text
    UiLength textSize;
    glm::vec4 trackColor{0.1f, 0.12f, 0.2f, 0.85f};
    glm::vec4 fillColor{0.95f, 0.75f, 0.2f, 1.0f};
    glm::vec4 textColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 focusColor{0.8f, 0.0f, 0.0f, 1.0f}; // the track's outline while focused
    int32_t zIndex = 0;                           // of the track; fill and text draw one above
    // The value as shown; "%.2f" of it when empty.
    std::function<std::string(float)> format;

    // The same look as an on/off switch: 0 (OFF) or 1 (ON).
    static UiSliderDesc toggle(UiSliderDesc look);
};

class UiSlider {
public:
    UiSlider() = default;
    // Adds the three elements to `canvas` (an id in use is fatal, as for any element) and shows
    // `value` (clamped and snapped).
    UiSlider(UiCanvasComponent& canvas, const std::string& id, UiSliderDesc desc, float value);

    // The value shown, minimum to maximum.
    float value() const { return current; }
    // Clamps and snaps to the steps and redraws; true when the value changed.
    bool set(float value);
    // Moves the value by whole steps (negative: down); true when it changed.
    bool stepBy(int steps) { return set(current + static_cast<float>(steps) * desc.step); }
    // Whether a pointer position (pixels from the window's top-left) is on the track, as laid out
    // at the canvas's last update.
    bool containsPoint(glm::vec2 pointer) const;
    // Sets the value under the pointer's x when the pointer is on the track; true when it changed.
    bool setAt(glm::vec2 pointer);
    // Shows or hides the focus outline.
    void setFocused(bool focused);
    // Takes the three elements off the canvas; the slider is empty afterwards.
    void remove();

private:
    void redraw();

    UiCanvasComponent* canvas = nullptr;
    std::string id;
    UiSliderDesc desc;
    float current = 0.0f;
    UiRect* track = nullptr;
    UiRect* fill = nullptr;
    UiText* text = nullptr;
};

} // namespace OrbEngine
