// The lighting pass: every visible opaque batch shaded with the physically based program (the
// directional light with its cascaded shadows, point and spot lights, the sky's image-based
// light, emission) into a floating-point colour image that shares the pre-pass's depth. A pixel
// is shaded with the lights of its screen tile only: the CPU lists each tile's lights from their
// spheres on screen (LightTiles.h), and the pass first narrows those lists on the GPU to the
// lights that reach the depths the pre-pass left in the tile (lightCulling_comp.glsl). A
// material's default white textures are not sampled. The sky and the debug overlays draw into
// the same target afterwards. Owns the target, its colour texture and the light-tile textures;
// resizing replaces them (the GL names change).
#pragma once

#include <array>

#include <cstdint>
#include <memory>

#include <glm/vec4.hpp>

#include "engine/renderer/LightTiles.h"
#include "engine/renderer/RenderBlocks.h"
#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class ComputeShader;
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
    LightTiles tiles;
    // Off, the tiles keep every light their screen lists name (the picture is the same; for tests
    // and measurements).
    bool depthCulling = true;
    // What the depth test left, written by the GPU in each frame's execute: per tile (rows from
    // the bottom) an RGBA32UI texel of the first entry, point lights and spot lights as in
    // LightTiles::ranges, and the lights' indices in the buffer. Replaced on resize.
    uint32_t depthTileTexture = 0;
    uint32_t lightIndexBuffer = 0;

    // The shader's LightList block (std430): the lights packed for the lighting loop.
    struct LightList {
        glm::vec4 pointSpheres[MaxPointLights]; // position, radius
        glm::vec4 pointColors[MaxPointLights];  // colour times intensity, falloff
        glm::vec4 spotSpheres[MaxSpotLights];
        glm::vec4 spotColors[MaxSpotLights];
        glm::vec4 spotCones[MaxSpotLights]; // unit direction, cosine of the outer angle
        float spotInnerCosines[MaxSpotLights];
    };

private:
    void createTileTexture();
    void uploadLights(const LightDataBlock& lights);

    // Writes the narrowed ranges into depthTileTexture and the lights kept into lightIndexBuffer.
    void cullByDepth(uint32_t screenTiles);

    RenderPass pass;
    // RGBA32UI, one texel per tile (LightTiles::ranges). A ring of three: a frame writes the one the previous
    // two frames did not use, so the upload never waits for a frame the GPU may still be drawing.
    std::array<uint32_t, 3> tileTextures{};
    std::size_t tileSlot = 0;
    uint32_t lightListBuffer = 0;
    uint32_t screenIndexBuffer = 0;     // LightTiles::indices, a new store each frame
    std::size_t lightIndexCapacity = 0; // entries of lightIndexBuffer
    ComputeShader* culling = nullptr;
    std::unique_ptr<LightList> lightList;
};

} // namespace OrbEngine
