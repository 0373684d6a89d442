/*
 * Xlib calls made on the display and window handles that GLFW exposes. The functions that send a
 * request end in XSync, so the server has handled it before they return.
 */
#include "tests/support/X11Util.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

namespace OrbTest {

std::string x11WindowName(GLFWwindow* window) {
    char* name = nullptr;
    XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &name);
    if (!name)
        return {};
    // Xlib allocated the name, so it is copied before XFree releases it.
    std::string result = name;
    XFree(name);
    return result;
}

void askToCloseLikeAWindowManager(GLFWwindow* window) {
    Display* display = glfwGetX11Display();
    const ::Window target = glfwGetX11Window(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Format 32 data is passed as longs, even where a long has 64 bits.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, target, False, NoEventMask, &event);
    XSync(display, False);
}

void warpPointerInto(GLFWwindow* window, int x, int y) {
    Display* display = glfwGetX11Display();
    XWarpPointer(display, None, glfwGetX11Window(window), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

} // namespace OrbTest
