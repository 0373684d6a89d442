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
class Material;
class Shader;
class ShadowPass;
struct FrameData;

// What a variant of the lighting program does beyond the plain one: the first five read the
// material texture of that unit (pbr_fragment.glsl names their macros).
enum LightingFeature : uint32_t {
    AlbedoMap = 1u << 0,
    NormalMap = 1u << 1,
    MetalnessMap = 1u << 2,
    RoughnessMap = 1u << 3,
    EmissionMap = 1u << 4,
    SkyLight = 1u << 5,
    Shadows = 1u << 6,
};
// The features a material asks for: the textures of its units 0 to 4 that are not the default
// white one (the normal map only with "u_Mat_UseNormals" set).
uint32_t materialFeatures(const Material& material);

class LightingPass {
public:
    LightingPass(uint32_t width, uint32_t height, uint32_t depthTexture);
    ~LightingPass();
    LightingPass(const LightingPass&) = delete;
    LightingPass& operator=(const LightingPass&) = delete;

    // `depthTexture` is the pre-pass's texture of the new size. Each frame draws the part of the
    // target FrameData names.
    void resize(uint32_t width, uint32_t height, uint32_t depthTexture);
    void execute(const FrameData& frame, const ShadowPass& shadows);

    uint32_t colorTexture() const; // RGBA16F, linear radiance
    std::unique_ptr<Framebuffer> target;
    LightTiles tiles; // of the part drawn this frame
    // Off, the tiles keep every light their screen lists name (the picture is the same; for tests
    // and measurements).
    bool depthCulling = true;
    // What the depth test left, written by the GPU in each frame's execute: per tile (rows from
    // the bottom) an RGBA32UI texel of the first entry, point lights and spot lights as in
    // LightTiles::ranges, and the lights' indices in the buffer. Replaced on resize.
    uint32_t depthTileTexture = 0;
    uint32_t lightIndexBuffer = 0;

    // The shader's LightList block (std430): the lights packed for the lighting loop, point lights
    // at 0 to 99 and spot lights from MaxPointLights on (the numbering of LightTiles::indices).
    struct LightList {
        glm::vec4 spheres[ORB_MAX_LIGHTS]; // position, radius
        glm::vec4 colors[ORB_MAX_LIGHTS];  // colour times intensity, falloff
        glm::vec4 cones[ORB_MAX_LIGHTS];   // unit direction, cosine of the outer angle (-2: no cone)
        float innerCosines[ORB_MAX_LIGHTS];
    };

private:
    // The tile textures hold the tiles of the whole target; a frame uses the bottom-left part.
    void createTileTexture(uint32_t width, uint32_t height);
    void uploadLights(const LightDataBlock& lights);

    // Writes the narrowed ranges into depthTileTexture and the lights kept into lightIndexBuffer.
    void cullByDepth(uint32_t screenTiles);
    // The lighting program's variant with these features (bits of LightingFeature), built when
    // first asked for; its per-frame uniforms are set when the frame first uses it.
    Shader& programFor(uint32_t features, const FrameData& frame);

    RenderPass pass;
    // RGBA32UI, one texel per tile (LightTiles::ranges). A ring of three: a frame writes the one the previous
    // two frames did not use, so the upload never waits for a frame the GPU may still be drawing.
    std::array<uint32_t, 3> tileTextures{};
    std::size_t tileSlot = 0;
    uint32_t lightListBuffer = 0;
    uint32_t screenIndexBuffer = 0;     // LightTiles::indices, a new store each frame
    std::size_t lightIndexCapacity = 0; // entries of lightIndexBuffer
    ComputeShader* culling = nullptr;
    Shader* plainProgram = nullptr;      // "pbr", which the pass is created with
    std::array<Shader*, 128> variants{}; // by features
    std::array<uint64_t, 128> variantFrame{};
    uint64_t frameNumber = 0;
    std::unique_ptr<LightList> lightList;
};

} // namespace OrbEngine
