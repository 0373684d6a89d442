// X11 facts about a GLFW window, kept apart because Xlib's macros clash with engine names.
#pragma once

#include <string>

struct GLFWwindow;

namespace OrbTest {

std::string x11WindowName(GLFWwindow* window);

// Asks the window to close the way a window manager does (a WM_DELETE_WINDOW client message);
// the request reaches the program at its next event poll.
void askToCloseLikeAWindowManager(GLFWwindow* window);

} // namespace OrbTest
