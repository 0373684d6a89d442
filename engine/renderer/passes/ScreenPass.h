// The screen pass: the lit image plus a share of the bloom, tone-mapped with the camera's
// exposure and gamma-encoded onto the window. Owns the window's target description and, while
// the 3D passes draw less than the window's size, the image it composes at their size before
// scaling it up to the window (made at the 3D targets' size when first needed, rebuilt on resize;
// its GL names are not handed out).
#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;

class ScreenPass {
public:
    // `targetWidth` x `targetHeight`: the size of the images execute reads.
    ScreenPass(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight);
    ~ScreenPass();
    void resize(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight);
    // Reads the part of `scene` drawn this frame (FrameData's render size) and of `bloom` the part
    // that AreaData, bound by the caller, describes; bloom is read only while the camera block's
    // bloom intensity is above 0.
    void execute(const struct FrameData& frame, uint32_t scene, uint32_t bloom);

    std::unique_ptr<Framebuffer> windowTarget; // the default framebuffer

private:
    RenderPass pass;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    // Below the window's size the tone mapping runs once per rendered pixel into composeTarget
    // (8 bits a channel, already gamma-encoded), and upscalePass draws that onto the window with
    // linear filtering, reading only the part drawn (areaBuffer: AreaData). Most of a full-window
    // pass's cost comes with each pixel whatever its shader does, so the window's pixels are kept
    // to one texture read each.
    std::unique_ptr<Framebuffer> composeTarget;
    RenderPass upscalePass;
    uint32_t areaBuffer = 0; // a new store each frame
    std::unique_ptr<Material> material;
    std::unique_ptr<Material> upscaleMaterial;
};

} // namespace OrbEngine
