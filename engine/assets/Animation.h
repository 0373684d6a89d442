// Skeletons, animation clips and their playback. A clip has exactly one channel per skeleton
// bone (in bone order) with key times normalised to 0..1 of the clip; playback samples every
// channel, composes the bone hierarchy and writes one final matrix per bone offset of the mesh
// into the component's boneMatrices.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Timestep.h"

namespace OrbEngine {

class MeshVertices;

// The bones of a rigged mesh: names, hierarchy and bind pose, in bone-index order.
struct Skeleton {
    std::vector<std::string> boneNames;                    // index = bone index
    std::vector<int32_t> parents;                          // -1 for a skeleton root
    std::vector<glm::mat4> bindPoseLocal;                  // the file's node transformations
    std::unordered_map<int32_t, glm::mat4> rootTransforms; // global transform above each bone's chain
};

// The inverse bind matrix of one skeleton bone for one sub-mesh; a vertex's bone slot indexes
// the mesh's list of these.
struct BoneOffset {
    glm::mat4 offset{1.0f};
    int32_t boneIndex = -1;
    uint32_t subMeshIndex = 0;
};

// A position or scale key of an animation channel.
struct VectorKey {
    float time = 0.0f; // 0..1 of the clip
    glm::vec3 value{0.0f};
};

// A rotation key of an animation channel; time as in VectorKey.
struct QuatKey {
    float time = 0.0f;
    glm::quat value{1, 0, 0, 0};
};

// The keys of one bone in one clip; keys ascend in time, from 0 to 1.
struct AnimationChannel {
    std::vector<VectorKey> positionKeys;
    std::vector<VectorKey> scaleKeys;
    std::vector<QuatKey> rotationKeys;
    int32_t boneIndex = -1;
};

struct Animation {
    std::vector<AnimationChannel> channels; // one per skeleton bone, in bone order
    float duration = 0.0f;                  // seconds
};

// Sampling of one track at normalised time tau (keys ascending, first at 0, last at 1).
glm::vec3 sampleVectorKeys(const std::vector<VectorKey>& keys, float tau, const glm::vec3& identity);
// The same for a rotation track (the identity when it has no keys).
glm::quat sampleQuatKeys(const std::vector<QuatKey>& keys, float tau);
// Spherical interpolation taking the shorter arc; nearly equal rotations interpolate linearly.
glm::quat slerpShortest(const glm::quat& a, glm::quat b, float f);

// Final bone matrices of `mesh` for one local transform per skeleton bone.
void computeBoneMatrices(const MeshVertices& mesh, const std::vector<glm::mat4>& localTransforms,
                         std::vector<glm::mat4>& boneMatrices);

} // namespace OrbEngine
