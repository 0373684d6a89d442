/*
 * Gives rendering tests one shared window and reads its pixels back as an image whose rows start
 * at the top. Reading uses the window's current size and needs its OpenGL context to be current.
 */
#include "tests/support/GLFixture.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/platform/Window.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"

namespace OrbTest {

OrbEngine::Window& glWindow(int width, int height) {
    // The static is initialised once, so the sizes passed by later callers are ignored.
    static std::unique_ptr<OrbEngine::Window> window = [&] {
        OrbEngine::WindowProps props;
        props.width = width;
        props.height = height;
        props.title = "OrbEngine tests";
        props.vSync = false;
        return std::make_unique<OrbEngine::Window>(props, [](OrbEngine::Event&) {});
    }();
    return *window;
}

glm::vec3 Image::at(int x, int y) const {
    // Four bytes per pixel, row by row: in a 320 wide image, (2, 1) starts at byte 1288. Both
    // coordinates must lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
}

float Image::luminance(int x, int y) const {
    const glm::vec3 c = at(x, y);
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

void Image::save(const std::string& path) const {
    stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
}

Image readWindow() {
    OrbEngine::Window& window = glWindow();
    Image image;
    image.width = window.width;
    image.height = window.height;
    std::vector<uint8_t> bottomUp(static_cast<std::size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    image.rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // OpenGL delivers the bottom row first, so the rows are copied in reverse order.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(bottomUp.data() + (image.height - 1 - y) * row, row, image.rgba.data() + y * row);
    return image;
}

Image renderScene(OrbEngine::Scene& scene, OrbEngine::Renderer& renderer, int frames, float dt) {
    // Draws after every update, not just the last. With 0 frames it merely reads what the back
    // buffer holds.
    for (int i = 0; i < frames; ++i) {
        scene.update(OrbEngine::Timestep(dt));
        scene.render(renderer);
    }
    return readWindow();
}

} // namespace OrbTest
