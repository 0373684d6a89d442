// One frame of the renderer as plain data. The renderer fills it between beginScene and
// endScene and hands it to every pass: the camera, the lights and the environment, what was
// submitted (merged into instanced batches, per pass), and the debug and UI geometry. It is
// cleared, not freed, at the end of every frame, so references into it last until endScene
// returns.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/renderer/Cascades.h"
#include "engine/renderer/RenderBlocks.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/UiBatch.h"

namespace OrbEngine {

// Batches are keyed and drawn in this order, every field compared as unsigned. Mirrored
// instances (a negative determinant) wind the other way and are batched apart, after the rest.
struct DrawKey {
    uint32_t vertexArray = 0;
    uint32_t subMeshIndex = 0;
    uint32_t materialId = 0;
    uint32_t mirrored = 0;
    auto operator<=>(const DrawKey&) const = default;
};

// Instanced batches in key order, each with the model matrices of its instances.
struct DrawList {
    std::map<DrawKey, DrawCommand> batches;
    std::map<DrawKey, std::vector<glm::mat4>> instances;

    void add(const DrawKey& key, const DrawCommand& command, const glm::mat4& model) {
        auto [it, inserted] = batches.try_emplace(key, command);
        it->second.instanceCount += 1;
        instances[key].push_back(model);
    }
    void clear() {
        batches.clear();
        instances.clear();
    }
};

struct SkinningJob {
    uint32_t sourceVertexBuffer = 0;
    uint32_t destinationVertexBuffer = 0;
    uint32_t boneInfluenceBuffer = 0;
    uint32_t vertexCount = 0;
};

// A debug line segment drawn for one frame.
struct DebugLine {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    glm::vec3 color{1.0f};
};

struct FrameData {
    CameraDataBlock camera{};
    // The part of the 3D targets drawn this frame (from their bottom-left corner), in pixels.
    uint32_t renderWidth = 1;
    uint32_t renderHeight = 1;
    std::array<glm::vec4, 6> frustumPlanes{}; // submissions outside them are not drawn
    glm::vec3 cameraPosition{0.0f};
    float cameraNear = 0.1f;
    glm::vec3 cameraForward{0.0f, 0.0f, -1.0f};
    bool perspective = true;
    float pixelsPerUnit = 1.0f;             // on screen, at view depth 1 (at any depth when orthographic)
    const LightDataBlock* lights = nullptr; // the renderer's copy of this frame's light block

    // The directional light's shadow cascades; the shadow pass fits their depth ranges to the
    // casters and fills the block.
    bool shadowsEnabled = false;
    std::array<CascadeVolume, 4> cascades{};
    std::array<float, 4> casterNear{}; // per cascade, the smallest caster depth along the light
    DirShadowDataBlock shadowBlock{};
    glm::vec4 cascadeTexels{0.0f}; // world units one shadow-map texel spans, per cascade

    uint32_t irradianceTexture = 0; // GL names of the sky's cube maps (default black cube without)
    uint32_t prefilterTexture = 0;
    float environmentIntensity = 0.0f;
    float skyLod = 1.0f;

    DrawList opaque;                       // the depth pre-pass, lighting and normals passes
    std::array<DrawList, 4> shadowCasters; // per cascade
    DrawList colliders;
    std::vector<DebugLine> lines;
    std::vector<SkinningJob> skinning;
    std::map<uint32_t, UiBatch> ui; // by z-index

    void clearSubmissions() {
        opaque.clear();
        for (DrawList& cascade : shadowCasters)
            cascade.clear();
        colliders.clear();
        lines.clear();
        skinning.clear();
        ui.clear();
    }
};

} // namespace OrbEngine
