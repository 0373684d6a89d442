// Skinning of animated meshes: each frame's bone matrices in one storage buffer (a slot of 100
// per animated mesh), and one compute dispatch per mesh that writes its posed vertices into the
// mesh's own skinned vertex buffer, with one barrier after all of them. Owns the bone buffer.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "assets/engine/shaders/bindings.h"

namespace OrbEngine {

struct SkinningJob;

inline constexpr uint32_t MaxBones = ORB_MAX_BONES;
inline constexpr uint32_t MaxSkinnedMeshes = 512;

class SkinningPass {
public:
    SkinningPass();
    ~SkinningPass();
    SkinningPass(const SkinningPass&) = delete;
    SkinningPass& operator=(const SkinningPass&) = delete;

    // Copies a mesh's bone matrices (at most MaxBones) into slot `job`.
    void uploadBones(std::size_t job, const std::vector<glm::mat4>& bones);
    void execute(const std::vector<SkinningJob>& jobs);

private:
    uint32_t boneBuffer = 0;
};

} // namespace OrbEngine
