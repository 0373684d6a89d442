// Polled keyboard, mouse and gamepad state of the application's window, for scripts during updates.
// Stateless; main thread only.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/platform/Event.h"
#include "engine/platform/Gamepad.h"

namespace OrbEngine {

enum class CursorMode : uint8_t {
    Normal = 0,
    Hidden = 1,
    Disabled = 2, // hidden and locked; the position grows without limit
    Captured = 3, // visible and confined to the window (not available with GLFW 3.3)
};

class Input {
public:
    // True while the key is down (pressed or repeating). Keys outside 32..348 log a library
    // error and are never down.
    static bool isKeyPressed(KeyCode key);
    // True while the mouse button is down.
    static bool isMouseButtonPressed(MouseCode button);
    // Window coordinates from the top-left corner; the virtual position while Disabled.
    static glm::vec2 getMousePosition();
    // An unknown mode is reported by the library and changes nothing.
    static void setCursorMode(CursorMode mode);
    // The cursor's mode now.
    static CursorMode getCursorMode();
    // The player's gamepad as of this frame's poll (Gamepad.h); not connected when there is none.
    static const GamepadState& gamepad();
};

} // namespace OrbEngine
