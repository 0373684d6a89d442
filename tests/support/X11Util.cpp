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
    std::string result = name;
    XFree(name);
    return result;
}

} // namespace OrbTest
