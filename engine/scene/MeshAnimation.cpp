// The animated mesh renderer's clip playback: sampling its clip into bone matrices each frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Animation.h"
#include "engine/assets/MeshVertices.h"
#include "engine/scene/MeshRendererComponents.h"

namespace OrbEngine {

// Without a mesh or a skeleton this leaves boneMatrices as they were.
void applyBindPose(AnimatedMeshRendererComponent& component) {
    if (component.mesh && component.mesh->skeleton)
        computeBoneMatrices(*component.mesh, component.mesh->skeleton->bindPoseLocal, component.boneMatrices);
}

void updateAnimation(AnimatedMeshRendererComponent& component, Timestep ts) {
    if (!component.isPlaying || component.animationSpeed == 0.0f || !component.animation || !component.mesh ||
        !component.mesh->skeleton)
        return;
    const Animation& clip = *component.animation;
    if (!(clip.duration > 0.0f) || !std::isfinite(clip.duration))
        return; // a clip without a duration has no time to move through
    // Time is a fraction of the clip: 0.5 s at speed 1 in a 2 s clip adds 0.25. From 0.9 that
    // gives 1.15, which loops to 0.15 or stops at 1. A negative speed works too: -0.1 loops to 0.9
    // or stops at 0. A clip that stops at an end keeps isPlaying set.
    const float t = ts.seconds * component.animationSpeed / clip.duration + component.animationTime;
    component.animationTime = component.loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);

    const float tau = component.animationTime;
    // Kept between calls so its memory is reused; assign() clears what the previous component
    // left.
    thread_local std::vector<glm::mat4> local;
    local.assign(clip.channels.size(), glm::mat4(1.0f));
    for (std::size_t b = 0; b < clip.channels.size(); ++b) {
        const AnimationChannel& channel = clip.channels[b];
        const glm::vec3 position = sampleVectorKeys(channel.positionKeys, tau, glm::vec3(0.0f));
        const glm::vec3 scale = sampleVectorKeys(channel.scaleKeys, tau, glm::vec3(1.0f));
        const glm::quat rotation = sampleQuatKeys(channel.rotationKeys, tau);
        // Scale applies first, then rotation, then translation, so the position is neither scaled
        // nor turned by its own bone.
        local[b] = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
                   glm::scale(glm::mat4(1.0f), scale);
    }
    computeBoneMatrices(*component.mesh, local, component.boneMatrices);
}

} // namespace OrbEngine
