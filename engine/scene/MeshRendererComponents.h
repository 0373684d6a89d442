// Components that draw meshes. The meshes and materials they point to belong to the resource
// caches; an animated renderer owns its per-instance skinned vertex array, released in onRemove
// (or with the component when its whole scene goes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Timestep.h"

namespace OrbEngine {

class MeshVertices;
class Material;
class VertexArray;
struct Animation;

// Draws nodes of a mesh with the entity's world transform.
class MeshRendererComponent : public Component {
public:
    MeshVertices* mesh = nullptr;
    Material* material = nullptr; // override; null = the mesh's own materials
    bool castShadows = false;
    std::vector<uint32_t> meshNodes;
};

// Draws a rigged mesh skinned by the clip it plays.
class AnimatedMeshRendererComponent : public Component {
public:
    AnimatedMeshRendererComponent();
    ~AnimatedMeshRendererComponent() override;
    AnimatedMeshRendererComponent(AnimatedMeshRendererComponent&&) noexcept;
    AnimatedMeshRendererComponent& operator=(AnimatedMeshRendererComponent&&) noexcept;

    void onRemove(Scene& scene) override;

    MeshVertices* mesh = nullptr;
    Material* material = nullptr;
    bool castShadows = false;
    std::vector<uint32_t> meshNodes;
    const Animation* animation = nullptr;
    float animationSpeed = 1.0f;
    bool isPlaying = false;
    bool loop = true;
    std::vector<glm::mat4> boneMatrices;             // one per bone offset of the mesh
    std::unique_ptr<VertexArray> skinnedVertexArray; // receives the skinned vertices
    float animationTime = 0.0f;                      // normalised 0..1 of the clip
};

// The rest pose: the skeleton's bind-pose local transforms.
void applyBindPose(AnimatedMeshRendererComponent& component);

// Advances the component's clip by the frame time and recomputes its bone matrices. Nothing
// changes while it is not playing or its speed is 0.
void updateAnimation(AnimatedMeshRendererComponent& component, Timestep ts);

} // namespace OrbEngine
