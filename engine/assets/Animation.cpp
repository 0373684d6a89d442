/*
 * Samples animation tracks at a given time and turns local bone transforms into the matrices for a
 * mesh. Both samplers find the pair of keys around the time and blend between them, rotations
 * along the shorter arc; computeBoneMatrices then works on matrices the caller has built for each
 * bone. Keys must be sorted by ascending time.
 */
#include "engine/assets/Animation.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/MeshVertices.h"

namespace OrbEngine {

namespace {

// Index of the first key whose time is not below tau, kept within 1 .. last.
template <typename Key>
std::size_t segmentEnd(const std::vector<Key>& keys, float tau) {
    // Needs at least two keys, which the samplers ensure by returning early. With keys at 0, 1 and
    // 2, a tau of 1 gives 1, 1.5 gives 2, and 5 also gives 2.
    std::size_t j = 1;
    while (j < keys.size() - 1 && keys[j].time < tau)
        ++j;
    return j;
}

// Position of tau between two keys, not clamped: keys at 1 and 2 with tau 3 give 2, which
// extrapolates. Keys at the same time give 0, so the first one is used and nothing is divided by
// zero.
template <typename Key>
float factor(const Key& a, const Key& b, float tau) {
    const float span = b.time - a.time;
    return span > 0.0f ? (tau - a.time) / span : 0.0f;
}

} // namespace

glm::vec3 sampleVectorKeys(const std::vector<VectorKey>& keys, float tau, const glm::vec3& identity) {
    if (keys.empty())
        return identity;
    if (keys.size() == 1)
        return keys.front().value;
    const std::size_t j = segmentEnd(keys, tau);
    const VectorKey& a = keys[j - 1];
    const VectorKey& b = keys[j];
    const float f = factor(a, b, tau);
    return (1.0f - f) * a.value + f * b.value;
}

glm::quat slerpShortest(const glm::quat& a, glm::quat b, float f) {
    float c = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // A quaternion and its negative are the same rotation; flipping b when the dot product is
    // negative takes the shorter way round.
    if (c < 0.0f) {
        b = -b;
        c = -c;
    }
    // For nearly equal rotations sin(theta) approaches zero and the division below would break
    // down, so the blend is linear. This also catches a dot product rounded above 1, for which
    // acos gives NaN.
    if (c > 1.0f - 1.1920929e-7f) // 1 - 2^-23
        return glm::quat((1.0f - f) * a.w + f * b.w, (1.0f - f) * a.x + f * b.x, (1.0f - f) * a.y + f * b.y,
                         (1.0f - f) * a.z + f * b.z);
    const float theta = std::acos(c);
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - f) * theta) / s;
    const float wb = std::sin(f * theta) / s;
    return glm::quat(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
}

glm::quat sampleQuatKeys(const std::vector<QuatKey>& keys, float tau) {
    if (keys.empty())
        return glm::quat(1, 0, 0, 0);
    if (keys.size() == 1)
        return keys.front().value;
    const std::size_t j = segmentEnd(keys, tau);
    return slerpShortest(keys[j - 1].value, keys[j].value, factor(keys[j - 1], keys[j], tau));
}

void computeBoneMatrices(const MeshVertices& mesh, const std::vector<glm::mat4>& local,
                         std::vector<glm::mat4>& boneMatrices) {
    const Skeleton& skeleton = *mesh.skeleton;
    // One matrix per offset entry of the mesh, in that order, not one per skeleton bone.
    boneMatrices.resize(mesh.boneOffsets.size());
    for (std::size_t i = 0; i < mesh.boneOffsets.size(); ++i) {
        const BoneOffset& entry = mesh.boneOffsets[i];
        int32_t bone = entry.boneIndex;
        glm::mat4 global = local[bone];
        // Walks up until a negative parent index. For bone 2 under 1 under 0 the result is
        // local[0] * local[1] * local[2].
        for (int32_t parent = skeleton.parents[bone]; parent >= 0; parent = skeleton.parents[parent])
            global = local[parent] * global;
        // Looked up by the bone itself, not by the topmost parent reached above; a bone without an
        // entry uses the identity.
        auto root = skeleton.rootTransforms.find(bone);
        const glm::mat4 rootTransform =
            root == skeleton.rootTransforms.end() ? glm::mat4(1.0f) : root->second;
        boneMatrices[i] = rootTransform * global * entry.offset;
    }
}

} // namespace OrbEngine
