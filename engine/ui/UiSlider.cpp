/*
 * Keeps one snapped value and three canvas elements in agreement. Pointer input, stepping and the
 * constructor all end in set(), which clamps and snaps the value and calls redraw() only when the
 * result differs from the current one. A null track marks a slider with nothing on the canvas.
 */
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/ui/UiCanvasComponent.h"

namespace OrbEngine {

// Range and step are both 1, so the slider has two values and setAt() flips it instead of
// following the pointer.
UiSliderDesc UiSliderDesc::toggle(UiSliderDesc look) {
    look.minimum = 0.0f;
    look.maximum = 1.0f;
    look.step = 1.0f;
    look.format = [](float value) { return std::string(value >= 0.5f ? "ON" : "OFF"); };
    return look;
}

UiSlider::UiSlider(UiCanvasComponent& canvas, const std::string& id, UiSliderDesc description, float value)
    : canvas(&canvas), id(id), desc(std::move(description)) {
    // The comparisons are negated so that a NaN step or limit is fatal too; set() divides by the
    // step.
    if (!(desc.step > 0.0f) || !(desc.maximum >= desc.minimum))
        FatalError(fmt::format("Slider \"{}\": the range {} to {} in steps of {} is empty", id, desc.minimum,
                               desc.maximum, desc.step));
    track = &canvas.createRect(id + "Track");
    track->left = desc.left;
    track->top = desc.top;
    track->width = desc.width;
    track->height = desc.height;
    track->yAlign = VerticalAlignment::Center;
    track->fillColor = desc.trackColor;
    track->lineColor = desc.focusColor;
    track->zIndex = desc.zIndex;

    fill = &canvas.createRect(id + "Fill");
    fill->left = desc.left;
    fill->top = desc.top;
    // Thinner than the track, so that the track's focus outline shows around it.
    fill->height = UiLength{desc.height.value * 0.6f, desc.height.unit};
    fill->yAlign = VerticalAlignment::Center;
    fill->fillColor = desc.fillColor;
    fill->zIndex = desc.zIndex + 1;

    text = &canvas.createText(id + "Value");
    text->left = desc.valueLeft;
    text->top = desc.top;
    text->yAlign = VerticalAlignment::Center;
    text->font = desc.font;
    text->size = desc.textSize;
    text->color = desc.textColor;
    text->zIndex = desc.zIndex + 1;

    current = desc.minimum - 1.0f; // so that set() draws
    set(value);
}

bool UiSlider::set(float value) {
    if (!track)
        return false;
    const float steps =
        std::round((std::clamp(value, desc.minimum, desc.maximum) - desc.minimum) / desc.step);
    // The cap matters when the range is no whole number of steps: from 0 to 1 by 0.6, a value of 1
    // rounds to 2 steps, 1.2, and is cut to 1.
    const float snapped = std::min(desc.minimum + steps * desc.step, desc.maximum);
    if (snapped == current)
        return false;
    current = snapped;
    redraw();
    return true;
}

void UiSlider::redraw() {
    const float range = desc.maximum - desc.minimum;
    // With equal limits the bar is full and nothing is divided by zero.
    const float fraction = range > 0.0f ? (current - desc.minimum) / range : 1.0f;
    fill->width = UiLength{desc.width.value * fraction, desc.width.unit};
    fill->layoutDirty = true;
    fill->contentDirty = true;
    text->text = desc.format ? desc.format(current) : fmt::format("{:.2f}", current);
    text->contentDirty = true;
}

bool UiSlider::containsPoint(glm::vec2 pointer) const {
    return track && track->containsPoint(pointer);
}

bool UiSlider::setAt(glm::vec2 pointer) {
    if (!containsPoint(pointer))
        return false;
    // These are pixels resolved at the track's last update. On a track from 100 to 300, a pointer
    // at 240 gives 0.7; for 0 to 1 by 0.25, set() snaps that to 0.75.
    const float left = track->bounds.x;
    const float right = track->bounds.z;
    const float fraction = right > left ? (pointer.x - left) / (right - left) : 1.0f;
    if (desc.maximum - desc.minimum <= desc.step) // two values: a click flips it
        return set(current == desc.minimum ? desc.maximum : desc.minimum);
    return set(desc.minimum + fraction * (desc.maximum - desc.minimum));
}

void UiSlider::setFocused(bool focused) {
    if (!track)
        return;
    track->lineWidth = focused ? 3.0f : 0.0f;
    track->contentDirty = true;
}

// The names must match those the constructor made. Clearing the pointers turns later calls of
// set(), setFocused() and remove() into no-ops.
void UiSlider::remove() {
    if (!track)
        return;
    canvas->removeElement(id + "Track");
    canvas->removeElement(id + "Fill");
    canvas->removeElement(id + "Value");
    track = fill = nullptr;
    text = nullptr;
}

} // namespace OrbEngine
