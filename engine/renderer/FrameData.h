// One frame of the renderer as plain data. The renderer fills it between beginScene and
// endScene and hands it to every pass: the camera, the lights and the environment, what was
// submitted (merged into instanced batches, per pass), and the debug and UI geometry. It is
// cleared, not freed, at the end of every frame, so references into it last until endScene
// returns.
#pragma once

#include <array>
#include <cstdint>
#include <algorithm>
#include <map>
#include <utility>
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

// One pass's instanced batches of a frame (the cascades have one each). Submissions add an
// instance to the batch of their key (made the first time the key comes); prepare() then puts
// every batch's model matrices, in submission order, into the frame's one store of instances,
// which is uploaded once for all the passes that draw them. Nothing here allocates once the
// vectors have grown to a frame's size: clear() keeps their capacity. Batches and their `first`
// stay valid until clear().
struct DrawList {
    struct Batch {
        DrawKey key;
        DrawCommand command; // its instanceCount counts the batch's instances
        uint32_t first = 0;  // the batch's first matrix in the frame's store, once prepared
    };
    std::vector<Batch> batches; // in key order

    void add(const DrawKey& key, const DrawCommand& command, const glm::mat4& model) {
        auto it = batchAt(key);
        if (it == batches.end() || it->key != key)
            it = batches.insert(it, Batch{key, command, 0});
        it->command.instanceCount += 1;
        submitted.push_back({key, model});
    }
    // Appends the batches' matrices to `store`, each batch starting at a multiple of `alignment`
    // matrices (the storage-buffer offsets the driver accepts), and sets their `first`.
    void prepare(std::vector<glm::mat4>& store, uint32_t alignment) {
        for (Batch& batch : batches) {
            const std::size_t at = (store.size() + alignment - 1) / alignment * alignment;
            batch.first = static_cast<uint32_t>(at);
            store.resize(at + batch.command.instanceCount);
            batch.command.instanceCount = 0; // counts again as its matrices go in
        }
        for (const auto& [key, model] : submitted) {
            Batch& batch = *batchAt(key);
            store[batch.first + batch.command.instanceCount++] = model;
        }
    }
    void clear() {
        batches.clear();
        submitted.clear();
    }

private:
    // The batch of `key`, or where it would go.
    std::vector<Batch>::iterator batchAt(const DrawKey& key) {
        return std::lower_bound(batches.begin(), batches.end(), key,
                                [](const Batch& batch, const DrawKey& k) { return batch.key < k; });
    }

    std::vector<std::pair<DrawKey, glm::mat4>> submitted; // in submission order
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
    std::vector<glm::mat4> instances; // every list's matrices, batch by batch (DrawList::prepare)
    std::vector<DebugLine> lines;
    std::vector<SkinningJob> skinning;
    std::map<uint32_t, UiBatch> ui; // by z-index

    void clearSubmissions() {
        instances.clear();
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
