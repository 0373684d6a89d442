// The screen pass: the lit image plus a share of the bloom, tone-mapped with the camera's
// exposure and gamma-encoded onto the window. Owns the window's target description.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;

class ScreenPass {
public:
    ScreenPass(uint32_t width, uint32_t height);
    ~ScreenPass();
    void resize(uint32_t width, uint32_t height);
    // `bloom` is read only while the camera block's bloom intensity is above 0.
    void execute(uint32_t scene, uint32_t bloom);

    std::unique_ptr<Framebuffer> windowTarget; // the default framebuffer

private:
    RenderPass pass;
    std::unique_ptr<Material> material;
};

} // namespace OrbEngine
