#include "engine/platform/Window.h"

#include <epoxy/gl.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"

namespace OrbEngine {

namespace {

// The windowing library loads the system's gamepad library (XInput) at glfwInit and unloads it
// at glfwTerminate. Wine's XInput keeps a thread of its own running after it is unloaded, and the
// process then dies in it at its end or at the next glfwInit. Held loaded for the process's life
// (pinned), it is never unloaded; on Windows itself this changes nothing.
void keepGamepadLibraryLoaded() {
#if defined(_WIN32)
    for (const wchar_t* name :
         {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll", L"xinput1_2.dll", L"xinput1_1.dll"}) {
        HMODULE module = nullptr;
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module))
            return;
    }
#endif
}

Window& windowOf(GLFWwindow* handle) {
    return *static_cast<Window*>(glfwGetWindowUserPointer(handle));
}

void GLAPIENTRY debugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                                     const GLchar* message, const void*) {
    if (auto text = formatGLDebugMessage(source, type, id, severity, message))
        ORB_WARN("{0}", *text);
}

void errorCallback(int code, const char* description) {
    ORB_ERROR("GlFW ERROR {0}: {1}", code, description);
}

} // namespace

std::optional<std::string> formatGLDebugMessage(unsigned source, unsigned type, unsigned id,
                                                unsigned severity, const char* message) {
    if (id == 131185 || id == 131218)
        return std::nullopt;
    const char* sourceName = "Unknown";
    switch (source) {
    case GL_DEBUG_SOURCE_API:
        sourceName = "API";
        break;
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
        sourceName = "Window System";
        break;
    case GL_DEBUG_SOURCE_SHADER_COMPILER:
        sourceName = "Shader Compiler";
        break;
    case GL_DEBUG_SOURCE_THIRD_PARTY:
        sourceName = "Third Party";
        break;
    case GL_DEBUG_SOURCE_APPLICATION:
        sourceName = "Application";
        break;
    case GL_DEBUG_SOURCE_OTHER:
        sourceName = "Other";
        break;
    }
    const char* typeName = "Unknown";
    switch (type) {
    case GL_DEBUG_TYPE_ERROR:
        typeName = "Error";
        break;
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        typeName = "Deprecated Behavior";
        break;
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        typeName = "Undefined Behavior";
        break;
    case GL_DEBUG_TYPE_PERFORMANCE:
        typeName = "Performance";
        break;
    case GL_DEBUG_TYPE_OTHER:
        typeName = "Other";
        break;
    }
    const char* severityName = "Unknown";
    switch (severity) {
    case GL_DEBUG_SEVERITY_HIGH:
        severityName = "High";
        break;
    case GL_DEBUG_SEVERITY_MEDIUM:
        severityName = "Medium";
        break;
    case GL_DEBUG_SEVERITY_LOW:
        severityName = "Low";
        break;
    }
    return "OpenGL Error: " + std::string(message ? message : "") + " [Source = " + sourceName +
           ", Type = " + typeName + ", Severity = " + severityName + ", ID = " + std::to_string(id) + "]";
}

namespace {
Window* openWindow = nullptr;
} // namespace

Window::Window(const WindowProps& props, EventCallback callback) : eventCallback(std::move(callback)) {
    // The callback is installed before initialisation as well, so that the reason for a failed
    // initialisation reaches the log.
    glfwSetErrorCallback(errorCallback);
    if (!glfwInit())
        FatalError("Failed to init GLFW");
    glfwSetErrorCallback(errorCallback);
    keepGamepadLibraryLoaded();

    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);

    if (props.fullscreen) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (mode) {
            glfwWindowHint(GLFW_RED_BITS, mode->redBits);
            glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
            glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
            glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
            width = mode->width;
            height = mode->height;
            handle = glfwCreateWindow(width, height, props.title.c_str(), monitor, nullptr);
        }
    } else {
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_REFRESH_RATE, props.refreshRate);
        width = props.width;
        height = props.height;
        // The windowing library asserts on negative sizes, and X11 cannot express sizes above
        // 32767 (the server then ends the process); both are reported like a refused window.
        if (width > 0 && height > 0 && width <= MaxWindowSize && height <= MaxWindowSize)
            handle = glfwCreateWindow(width, height, props.title.c_str(), nullptr, nullptr);
        else
            ORB_ERROR("Window size {0}x{1} is outside 1x1 to {2}x{2}", width, height, MaxWindowSize);
    }
    if (!handle)
        FatalError("Failed to create Window");

    if (!props.icon.empty()) {
        GLFWimage icon{};
        int channels = 0;
        icon.pixels = stbi_load(props.icon.c_str(), &icon.width, &icon.height, &channels, 4);
        if (icon.pixels) {
            glfwSetWindowIcon(handle, 1, &icon);
            stbi_image_free(icon.pixels);
        } else {
            ORB_ERROR("Window icon '{0}' could not be decoded ({1}); keeping the default icon", props.icon,
                      stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
        }
    }

    glfwMakeContextCurrent(handle);
    // On Windows libepoxy resolves entry points through the current context and keeps them. The
    // engine has one context, and a later one (a test's next window) is made on the same driver,
    // whose entry points are the same. (Its epoxy_handle_external_wglMakeCurrent would switch to
    // per-thread tables that a statically linked libepoxy never allocates.)
    vSync = props.vSync;
    glfwSwapInterval(vSync ? 1 : 0);

    // libepoxy resolves GL entry points lazily; nothing to load here beyond a current context.
    GLContext::setAlive(true);
    glDebugMessageCallback(debugMessageCallback, nullptr);
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);

    GLContext::createSharedObjects();

    glfwSetWindowUserPointer(handle, this);
    glfwSetWindowCloseCallback(handle, [](GLFWwindow* w) { windowOf(w).onClose(); });
    glfwSetWindowSizeCallback(handle, [](GLFWwindow* w, int cx, int cy) { windowOf(w).onResize(cx, cy); });
    // Under scripted input the library's own input events are dropped: a pointer moving over the
    // (virtual) display, or the warp when the cursor is disabled, would otherwise leak into a
    // deterministic run.
    glfwSetMouseButtonCallback(handle, [](GLFWwindow* w, int button, int action, int) {
        if (!windowOf(w).scriptedInput())
            windowOf(w).onMouseButton(button, action);
    });
    glfwSetCursorPosCallback(handle, [](GLFWwindow* w, double x, double y) {
        if (!windowOf(w).scriptedInput())
            windowOf(w).onCursorPos(x, y);
    });
    glfwSetScrollCallback(handle, [](GLFWwindow* w, double x, double y) {
        if (!windowOf(w).scriptedInput())
            windowOf(w).onScroll(x, y);
    });
    glfwSetKeyCallback(handle, [](GLFWwindow* w, int key, int, int action, int mods) {
        if (!windowOf(w).scriptedInput())
            windowOf(w).onKey(key, action, mods);
    });
    glfwSetWindowFocusCallback(handle, [](GLFWwindow* w, int focused) {
        if (!windowOf(w).scriptedInput())
            windowOf(w).onFocus(focused == GLFW_TRUE);
    });
    if (!openWindow)
        openWindow = this;
}

Window* Window::current() {
    return openWindow;
}

Window::~Window() {
    if (openWindow == this)
        openWindow = nullptr;
    GLContext::setAlive(false);
    if (handle)
        glfwDestroyWindow(handle);
    glfwTerminate();
}

double Window::clockSeconds() {
    return glfwGetTime();
}

void Window::setVSync(bool on) {
    vSync = on;
    glfwSwapInterval(vSync ? 1 : 0);
}

bool Window::isFullscreen() const {
    return glfwGetWindowMonitor(handle) != nullptr;
}

void Window::setFullscreen(bool on) {
    if (on == isFullscreen())
        return;
    if (!on) {
        const glm::ivec4 place = windowedPlace.z > 0 ? windowedPlace : glm::ivec4(0, 0, 1280, 720);
        glfwSetWindowMonitor(handle, nullptr, place.x, place.y, place.z, place.w, GLFW_DONT_CARE);
        return;
    }
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) {
        ORB_ERROR("Full screen: no monitor to fill; the window stays as it is");
        return;
    }
    glfwGetWindowPos(handle, &windowedPlace.x, &windowedPlace.y);
    glfwGetWindowSize(handle, &windowedPlace.z, &windowedPlace.w);
    glfwSetWindowMonitor(handle, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    glfwSwapInterval(vSync ? 1 : 0); // some platforms reset it with the switch
}

void Window::swapBuffers() {
    glfwSwapBuffers(handle);
}

void Window::pollEvents() {
    glfwPollEvents();
    if (scripted)
        return;
    GamepadState state;
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
        GLFWgamepadstate pad;
        if (!glfwJoystickIsGamepad(joystick) || !glfwGetGamepadState(joystick, &pad))
            continue;
        state.connected = true;
        for (int b = 0; b < Pad::ButtonCount; ++b)
            state.buttons[static_cast<std::size_t>(b)] = pad.buttons[b] == GLFW_PRESS;
        for (int a = 0; a < Pad::AxisCount; ++a)
            state.axes[static_cast<std::size_t>(a)] = pad.axes[a];
        break;
    }
    setGamepad(state);
}

void Window::setGamepad(const GamepadState& state) {
    const GamepadState before = gamepad;
    gamepad = state;
    if (state.connected != before.connected) {
        GamepadConnectionEvent event(state.connected);
        eventCallback(event);
    }
    for (int b = 0; b < Pad::ButtonCount; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (state.buttons[i] == before.buttons[i])
            continue;
        if (state.buttons[i]) {
            GamepadButtonPressedEvent event(static_cast<PadButton>(b));
            eventCallback(event);
        } else {
            GamepadButtonReleasedEvent event(static_cast<PadButton>(b));
            eventCallback(event);
        }
    }
}

void Window::onClose() {
    WindowCloseEvent event;
    eventCallback(event);
}

void Window::onResize(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    WindowResizeEvent event(newWidth, newHeight);
    eventCallback(event);
}

void Window::onKey(int key, int action, int mods) {
    if (scripted && key >= 0 && key < static_cast<int>(scripted->keys.size()) && action != GLFW_REPEAT)
        scripted->keys[key] = action == GLFW_PRESS;
    if (action == GLFW_PRESS) {
        KeyPressedEvent event(static_cast<KeyCode>(key), mods);
        eventCallback(event);
    } else if (action == GLFW_RELEASE) {
        KeyReleasedEvent event(static_cast<KeyCode>(key), mods);
        eventCallback(event);
    }
}

void Window::onMouseButton(int button, int action) {
    if (scripted && button >= 0 && button < static_cast<int>(scripted->buttons.size()))
        scripted->buttons[button] = action == GLFW_PRESS;
    const glm::dvec2 cursor = cursorPosition();
    if (action == GLFW_PRESS) {
        MouseButtonPressedEvent event(static_cast<MouseCode>(button), static_cast<float>(cursor.x),
                                      static_cast<float>(cursor.y));
        eventCallback(event);
    } else if (action == GLFW_RELEASE) {
        MouseButtonReleasedEvent event(static_cast<MouseCode>(button), static_cast<float>(cursor.x),
                                       static_cast<float>(cursor.y));
        eventCallback(event);
    }
}

void Window::onCursorPos(double x, double y) {
    if (scripted)
        scripted->cursor = {x, y};
    MouseMovedEvent event(static_cast<float>(x), static_cast<float>(y));
    eventCallback(event);
}

void Window::onScroll(double xOffset, double yOffset) {
    MouseScrolledEvent event(static_cast<float>(xOffset), static_cast<float>(yOffset));
    eventCallback(event);
}

void Window::onFocus(bool focused) {
    WindowFocusEvent event(focused);
    eventCallback(event);
}

bool Window::isKeyDown(int key) const {
    if (scripted) {
        // Same contract as the library: keys outside 32..348 are invalid and never down.
        if (key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST) {
            ORB_ERROR("GlFW ERROR {0}: Invalid key {1}", GLFW_INVALID_ENUM, key);
            return false;
        }
        return scripted->keys[key];
    }
    const int state = glfwGetKey(handle, key);
    return state == GLFW_PRESS || state == GLFW_REPEAT;
}

bool Window::isMouseButtonDown(int button) const {
    if (scripted)
        return button >= 0 && button < static_cast<int>(scripted->buttons.size()) &&
               scripted->buttons[button];
    return glfwGetMouseButton(handle, button) == GLFW_PRESS;
}

glm::dvec2 Window::cursorPosition() const {
    if (scripted)
        return scripted->cursor;
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(handle, &x, &y);
    return {x, y};
}

void Window::useScriptedInput() {
    if (scripted)
        return;
    scripted = ScriptedState{}; // emplace() would need the default constructor, which clang
                                // cannot use inside the class (nested member initialisers)
    // The pointer starts at the centre of the window, wherever the display's pointer is.
    scripted->cursor = {width / 2.0, height / 2.0};
}

} // namespace OrbEngine
