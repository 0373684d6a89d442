// The directional light's shadow map: a 2D array texture with one depth layer per cascade, each
// drawn from its own caster list by a vertex-only program. Owns the map, the comparison sampler
// the lighting pass reads it through, a framebuffer per layer and the cascade uniform block.
// GL names stay valid for the pass's lifetime.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;
class UniformBuffer;
struct FrameData;

class ShadowPass {
public:
    explicit ShadowPass(int32_t resolution); // texels per side
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    // Fits every cascade's depth range to its casters, uploads the cascade block (also without
    // shadows: the lighting pass reads it) and draws the casters of each cascade into its layer.
    void execute(FrameData& frame);

    int32_t resolution = 0;
    uint32_t shadowMap = 0; // GL_TEXTURE_2D_ARRAY, 4 layers of 32-bit float depth
    uint32_t sampler = 0;   // compares and filters four texels per fetch
    std::unique_ptr<UniformBuffer> cascadeBlock;
    uint32_t texelBlock = 0; // ShadowTexelData: FrameData::cascadeTexels, a new store each frame

private:
    RenderPass pass;
    std::array<std::unique_ptr<Framebuffer>, 4> layers;
    std::unique_ptr<Material> depthOnly;
    bool layersHoldCasters = false; // false once cleared while shadows are off
};

} // namespace OrbEngine
