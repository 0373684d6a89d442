// X11 facts about a GLFW window, kept apart because Xlib's macros clash with engine names.
#pragma once

#include <string>

struct GLFWwindow;

namespace OrbTest {

std::string x11WindowName(GLFWwindow* window);

} // namespace OrbTest
