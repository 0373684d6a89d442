// The lighting pass: every visible opaque batch shaded with the physically based program (the
// directional light with its cascaded shadows, point and spot lights, the sky's image-based
// light, emission) into a floating-point colour image that shares the pre-pass's depth. The sky
// and the debug overlays draw into the same target afterwards. Owns the target and its colour
// texture; resizing replaces the texture (the GL name changes).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class ShadowPass;
struct FrameData;

class LightingPass {
public:
    LightingPass(uint32_t width, uint32_t height, uint32_t depthTexture);
    ~LightingPass();
    LightingPass(const LightingPass&) = delete;
    LightingPass& operator=(const LightingPass&) = delete;

    // `depthTexture` is the pre-pass's texture of the new size.
    void resize(uint32_t width, uint32_t height, uint32_t depthTexture);
    void execute(const FrameData& frame, const ShadowPass& shadows);

    uint32_t colorTexture() const; // RGBA16F, linear radiance
    std::unique_ptr<Framebuffer> target;

private:
    RenderPass pass;
};

} // namespace OrbEngine
