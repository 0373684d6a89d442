// The screen pass: the lit image plus a share of the bloom, tone-mapped with the camera's
// exposure and gamma-encoded onto the window. Owns the window's target description and, while
// the 3D passes render below the window's size, the image it composes at their size before
// scaling it up to the window (resize rebuilds it; its GL names are not handed out).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;

class ScreenPass {
public:
    // `renderWidth` x `renderHeight`: the size of the images execute reads.
    ScreenPass(uint32_t width, uint32_t height, uint32_t renderWidth, uint32_t renderHeight);
    ~ScreenPass();
    void resize(uint32_t width, uint32_t height, uint32_t renderWidth, uint32_t renderHeight);
    // `bloom` is read only while the camera block's bloom intensity is above 0.
    void execute(uint32_t scene, uint32_t bloom);

    std::unique_ptr<Framebuffer> windowTarget; // the default framebuffer

private:
    void describeTargets(uint32_t renderWidth, uint32_t renderHeight);

    RenderPass pass;
    // Below the window's size the tone mapping runs once per rendered pixel into composeTarget
    // (8 bits a channel, already gamma-encoded), and upscalePass blits that onto the window with
    // linear filtering. Most of a full-window pass's cost comes with each pixel whatever its
    // shader does, so the window's pixels are kept to one texture read each.
    std::unique_ptr<Framebuffer> composeTarget;
    RenderPass upscalePass;
    std::unique_ptr<Material> material;
};

} // namespace OrbEngine
