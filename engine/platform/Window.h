// The single native window with its OpenGL 4.5 core-profile debug context. It owns the GLFW
// window, routes library errors and driver debug messages to the log, and turns the library's
// callbacks into engine events for its EventCallback. Created by the Application in init() and
// destroyed at shutdown; everything runs on the main thread.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Settings.h"
#include "engine/platform/Event.h"
#include "engine/platform/Gamepad.h"

struct GLFWwindow;

namespace OrbEngine {

class Window {
public:
    // Largest windowed width or height (X11 window sizes are 16-bit).
    static constexpr int32_t MaxWindowSize = 32767;

    // A size outside 1 .. MaxWindowSize in windowed mode, like any window the library refuses,
    // is fatal ("Failed to create Window").
    Window(const WindowProps& props, EventCallback callback);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Shows the frame drawn since the last swap.
    void swapBuffers();
    // Vertical sync on (swap interval 1) or off (0), from the next swap.
    void setVSync(bool on);
    // Full screen on the primary monitor in its current mode, or back to a window of the size and
    // place it had before. Without a monitor to fill, one error line and the window stays as it is.
    // The size change arrives as a resize event, as a user's would.
    void setFullscreen(bool on);
    // Whether the window fills a monitor.
    bool isFullscreen() const;

    // The open window (the application's), or null when none is open.
    static Window* current();
    // Seconds on the windowing library's high-resolution timer (0 before the library is initialised).
    static double clockSeconds();
    // Delivers the window's pending events to eventCallback and polls the gamepad.
    void pollEvents();

    // Event production, shared by the GLFW callbacks and by scripted input (tools): each builds
    // the event the library callback would and delivers it to eventCallback.
    void onClose();
    // A new framebuffer size, in pixels.
    void onResize(int32_t newWidth, int32_t newHeight);
    // A key (KeyCodes.h) pressed (action 1), released (0) or repeating (2), with the library's modifier bits.
    void onKey(int key, int action, int mods);
    // A mouse button pressed (1) or released (0) at the cursor's position.
    void onMouseButton(int button, int action);
    // The pointer at (x, y), window pixels from the top-left.
    void onCursorPos(double x, double y);
    // A scroll by the offsets, in the library's steps.
    void onScroll(double xOffset, double yOffset);
    // The window gained or lost the keyboard focus.
    void onFocus(bool focused);
    // The gamepad's new state: its changes go out as events (connection first, then buttons).
    // pollEvents() calls it with the library's state unless scripted input has taken over.
    void setGamepad(const GamepadState& state);

    // Polled state, answered by the library unless scripted input has taken over.
    bool isKeyDown(int key) const;
    // True while the mouse button is down.
    bool isMouseButtonDown(int button) const;
    // The pointer's position, window pixels from the top-left.
    glm::dvec2 cursorPosition() const;

    // Scripted input: from now on the polled state comes from the on* calls above instead of
    // the library, and the library's own input and focus events are dropped, so runs are
    // deterministic and need no X input.
    void useScriptedInput();
    // Whether scripted input has taken over (useScriptedInput).
    bool scriptedInput() const { return scripted.has_value(); }

    bool vSync = true;
    GamepadState gamepad; // as of the last poll
    int32_t width = 0;
    int32_t height = 0;
    GLFWwindow* handle = nullptr;
    EventCallback eventCallback;

private:
    struct ScriptedState {
        std::array<bool, 512> keys{};
        std::array<bool, 8> buttons{};
        glm::dvec2 cursor{0.0, 0.0};
    };
    std::optional<ScriptedState> scripted;
    glm::ivec4 windowedPlace{0, 0, 0, 0}; // x, y, width, height before going full screen
};

// The text logged for one driver debug message, or nothing for the ignored ids 131185 and
// 131218: "OpenGL Error: <message> [Source = .., Type = .., Severity = .., ID = ..]".
std::optional<std::string> formatGLDebugMessage(unsigned source, unsigned type, unsigned id,
                                                unsigned severity, const char* message);

} // namespace OrbEngine
