/*
 * Works on the native handle behind a GLFW window, with one body per function for Win32 and one
 * for X11. Three of the functions get that handle from GLFW, so the window must still exist.
 * askProcessWindowsToClose has only a process id: Win32 searches the top-level windows for it,
 * while X11 hands the id to a helper program. Close requests are messages the target acts on when
 * it handles its events, so the window may still be open on return.
 */
#include "tests/support/NativeWindow.h"

#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "tests/support/Process.h"

#if defined(_WIN32)
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>
#else
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#endif

namespace OrbTest {

#if defined(_WIN32)

std::string nativeWindowTitle(GLFWwindow* window) {
    wchar_t title[256] = {};
    const int length = GetWindowTextW(glfwGetWin32Window(window), title, 256);
    std::string result;
    // With no output buffer this call only measures the UTF-8 bytes. Since length leaves out the
    // terminator, so does size, and the result gets no trailing zero.
    const int size = WideCharToMultiByte(CP_UTF8, 0, title, length, nullptr, 0, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, title, length, result.data(), size, nullptr, nullptr);
    return result;
}

void askToCloseLikeAWindowManager(GLFWwindow* window) {
    PostMessageW(glfwGetWin32Window(window), WM_CLOSE, 0, 0);
}

void askProcessWindowsToClose(int processId) {
    EnumWindows(
        [](HWND window, LPARAM id) -> BOOL {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == static_cast<DWORD>(id) && IsWindowVisible(window))
                PostMessageW(window, WM_CLOSE, 0, 0);
            // TRUE keeps the enumeration going, so a process with several visible windows has each
            // of them asked.
            return TRUE;
        },
        static_cast<LPARAM>(processId));
}

void warpPointerInto(GLFWwindow* window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(glfwGetWin32Window(window), &point);
    SetCursorPos(point.x, point.y);
}

#else

std::string nativeWindowTitle(GLFWwindow* window) {
    char* name = nullptr;
    // name stays null when the window has no title; otherwise Xlib allocates it, so it is copied
    // before XFree.
    XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &name);
    if (!name)
        return {};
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
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask makes the server deliver the event to the client that created the
    // window.
    XSendEvent(display, target, False, NoEventMask, &event);
    XSync(display, False);
}

void askProcessWindowsToClose(int processId) {
    runProcess(binPath("orb-wm-close"), {std::to_string(processId)}, 10.0);
}

void warpPointerInto(GLFWwindow* window, int x, int y) {
    Display* display = glfwGetX11Display();
    // None as the source window makes the move unconditional, wherever the pointer is now.
    XWarpPointer(display, None, glfwGetX11Window(window), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

#endif

} // namespace OrbTest
