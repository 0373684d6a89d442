// X11 facts about a GLFW window, kept apart because Xlib's macros clash with engine names.
#pragma once

#include <string>

struct GLFWwindow;

namespace OrbTest {

std::string x11WindowName(GLFWwindow* window);

// Asks the window to close the way a window manager does (a WM_DELETE_WINDOW client message);
// the request reaches the program at its next event poll.
void askToCloseLikeAWindowManager(GLFWwindow* window);

// Moves the display's pointer to (x, y) in the window's content area and waits until the server
// has done it. Unlike glfwSetCursorPos this does not need the window to have input focus, which
// any window another program opens on the same display can take at any moment.
void warpPointerInto(GLFWwindow* window, int x, int y);

} // namespace OrbTest
