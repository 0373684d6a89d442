// The depth pre-pass: every visible opaque batch into a window-sized depth texture, which the
// lighting pass then tests against without writing (each pixel is shaded once). Owns that depth
// target; resizing replaces its texture (the GL name changes).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;
struct FrameData;

class DepthPrePass {
public:
    DepthPrePass(uint32_t width, uint32_t height);
    ~DepthPrePass();
    DepthPrePass(const DepthPrePass&) = delete;
    DepthPrePass& operator=(const DepthPrePass&) = delete;

    void resize(uint32_t width, uint32_t height);
    void execute(const FrameData& frame);

    uint32_t depthTexture() const;       // the GL name of the depth it writes (changes on resize)
    std::unique_ptr<Framebuffer> target; // depth only

private:
    RenderPass pass;
    std::unique_ptr<Material> depthOnly;
};

} // namespace OrbEngine
