// What the system's window layer knows about a GLFW window (its title, a close request as a window
// manager sends it, the pointer), for the tests that check the engine against it. X11 on Linux,
// Win32 on Windows; kept apart because both systems' headers define macros that clash with engine
// names.
#pragma once

#include <string>

struct GLFWwindow;

namespace OrbTest {

// The title the window system shows.
std::string nativeWindowTitle(GLFWwindow* window);

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW on X11, WM_CLOSE on
// Windows); the request reaches the program at its next event poll.
void askToCloseLikeAWindowManager(GLFWwindow* window);

// Asks every top-level window of another process to close, as a window manager would (through
// orb-wm-close on X11, WM_CLOSE on Windows).
void askProcessWindowsToClose(int processId);

// Moves the display's pointer to (x, y) in the window's content area and waits until the server
// has done it. Unlike glfwSetCursorPos this does not need the window to have input focus, which
// any window another program opens on the same display can take at any moment.
void warpPointerInto(GLFWwindow* window, int x, int y);

} // namespace OrbTest
