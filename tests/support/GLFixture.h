// A process-wide window with an OpenGL context for rendering tests, created on first use and
// kept until the process ends (resource caches hold GL objects across tests). Also a helper that
// draws one frame of a scene and reads the window's pixels back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace OrbEngine {
class Renderer;
class Scene;
class Window;
} // namespace OrbEngine

namespace OrbTest {

// The window is 320x240 unless the first caller asks otherwise.
OrbEngine::Window& glWindow(int width = 320, int height = 240);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;        // rows from the top
    glm::vec3 at(int x, int y) const; // 0..1, (0, 0) is the top-left pixel
    float luminance(int x, int y) const;
    void save(const std::string& path) const;
};

// Reads the window's back buffer.
Image readWindow();

// Updates the scene by `frames` frames of `dt` and renders the last one with `renderer`.
Image renderScene(OrbEngine::Scene& scene, OrbEngine::Renderer& renderer, int frames = 1, float dt = 0.0f);

} // namespace OrbTest
