// The player's gamepad: the first one the windowing library has a standard mapping for (the Xbox
// layout: A at the bottom, B on the right), as one plain state polled once a frame by the window.
// Changes between polls arrive as events (GamepadButtonPressedEvent, GamepadConnectionEvent), the
// state itself through Input::gamepad(). Tests and tools set the state through the window the way
// they send keys (Window::setGamepad). Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/platform/Event.h"

namespace OrbEngine {

namespace Pad {
inline constexpr PadButton A = 0, B = 1, X = 2, Y = 3, LeftBumper = 4, RightBumper = 5, Back = 6, Start = 7,
                           Guide = 8, LeftThumb = 9, RightThumb = 10, DpadUp = 11, DpadRight = 12,
                           DpadDown = 13, DpadLeft = 14;
inline constexpr int ButtonCount = 15;
// Axes: sticks from -1 to 1 (x to the right, y down), triggers from -1 (released) to 1.
inline constexpr int LeftX = 0, LeftY = 1, RightX = 2, RightY = 3, LeftTrigger = 4, RightTrigger = 5;
inline constexpr int AxisCount = 6;
} // namespace Pad

// One poll of the player's gamepad in the standard mapping: buttons and axes.
struct GamepadState {
    bool connected = false;
    std::array<bool, Pad::ButtonCount> buttons{};
    std::array<float, Pad::AxisCount> axes{0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f};

    // The left stick's position, -1 to 1 on each axis (+y down, as the library reports it).
    glm::vec2 leftStick() const { return {axes[Pad::LeftX], axes[Pad::LeftY]}; }
    // The right stick's position, as leftStick().
    glm::vec2 rightStick() const { return {axes[Pad::RightX], axes[Pad::RightY]}; }
    // A trigger's travel, 0 released to 1 fully pressed.
    float trigger(int axis) const { return (axes[static_cast<std::size_t>(axis)] + 1.0f) * 0.5f; }
    // Equal when every button and axis is.
    bool operator==(const GamepadState&) const = default;
};

// A stick's position with a round dead zone: (0, 0) within `deadZone` of the centre (worn sticks
// rest off centre), and beyond it rescaled so that full tilt still reaches length 1.
glm::vec2 applyDeadZone(glm::vec2 stick, float deadZone);

} // namespace OrbEngine
