/*
 * Each query goes to whatever window is current at the time of the call; the cursor mode is read
 * from and written to GLFW itself, so no copy here can go stale.
 */
#include "engine/platform/Input.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"

namespace OrbEngine {

namespace {
Window& appWindow() {
    Window* window = Window::current();
    if (!window)
        FatalError("Input was polled while no window is open");
    return *window;
}
} // namespace

bool Input::isKeyPressed(KeyCode key) {
    return appWindow().isKeyDown(key);
}

bool Input::isMouseButtonPressed(MouseCode button) {
    return appWindow().isMouseButtonDown(button);
}

glm::vec2 Input::getMousePosition() {
    const glm::dvec2 p = appWindow().cursorPosition();
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

void Input::setCursorMode(CursorMode mode) {
    // CursorMode's values are offsets from GLFW_CURSOR_NORMAL, so 1 selects GLFW_CURSOR_HIDDEN;
    // renumbering the enum would break this and getCursorMode().
    glfwSetInputMode(appWindow().handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL + static_cast<int>(mode));
}

const GamepadState& Input::gamepad() {
    // Refers to the window's own state: copy it to compare two polls.
    return appWindow().gamepad;
}

CursorMode Input::getCursorMode() {
    const int mode = glfwGetInputMode(appWindow().handle, GLFW_CURSOR);
    return static_cast<CursorMode>(mode - GLFW_CURSOR_NORMAL);
}

} // namespace OrbEngine
