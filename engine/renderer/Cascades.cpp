/*
 * Splits the camera's view into four depth slices, fits a light-space box around each one for
 * directional shadows, and offers plane and sphere tests for culling. cascadeVolumes measures the
 * slices, cascadeMatrix turns one into a light matrix, and computeCascades runs both with a fixed
 * depth range. The functions keep no mutable state. Clip depth is taken as -1..1 throughout.
 */
#include "engine/renderer/Cascades.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace OrbEngine {

// Adding or subtracting a matrix row and the w row gives each clip plane, with its normal pointing
// inwards.
std::array<glm::vec4, 6> planesOf(const glm::mat4& m) {
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    std::array<glm::vec4, 6> planes = {row3 + row0, row3 - row0, row3 + row1,
                                       row3 - row1, row3 + row2, row3 - row2};
    // Unit normals make the plane equation a true distance, which sphereInside compares with the
    // radius.
    for (glm::vec4& p : planes)
        p /= glm::length(glm::vec3(p));
    return planes;
}

// Rejects only a sphere wholly behind one plane, so one just outside a corner can still pass.
bool sphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius)
            return false;
    return true;
}

float maxScale(const glm::mat4& m) {
    return std::sqrt(
        std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                  glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// Grows a box around the bind sphere and its copy under every bone, then encloses the box in a
// sphere. With no bones, radius 1 becomes about 1.73, half the box's diagonal.
glm::vec4 skinnedBounds(const glm::vec4& bindSphere, const std::vector<glm::mat4>& bones,
                        const glm::mat4& model) {
    const glm::vec3 centre(bindSphere);
    glm::vec3 lo = centre - glm::vec3(bindSphere.w), hi = centre + glm::vec3(bindSphere.w);
    for (const glm::mat4& bone : bones) {
        const glm::vec3 moved(bone * glm::vec4(centre, 1.0f));
        const float reach = bindSphere.w * maxScale(bone);
        lo = glm::min(lo, moved - glm::vec3(reach));
        hi = glm::max(hi, moved + glm::vec3(reach));
    }
    const glm::vec3 middle = (lo + hi) * 0.5f;
    return {glm::vec3(model * glm::vec4(middle, 1.0f)), glm::length(hi - lo) * 0.5f * maxScale(model)};
}

// Solves for the depths that project to -1 and 1. For a perspective with near 1 and far 3, a = -2
// and b = -3, giving -3/-3 = 1 and -3/-1 = 3.
glm::vec2 depthRange(const glm::mat4& projection) {
    const float a = projection[2][2], b = projection[3][2];
    if (projection[3][3] == 0.0f) // perspective: depth divides by distance
        return {b / (a - 1.0f), b / (a + 1.0f)};
    return {(b + 1.0f) / a, (b - 1.0f) / a};
}

// The vector d must not be zero, since it is normalised and offsets the eye from the slice's
// centre.
std::array<CascadeVolume, 4> cascadeVolumes(const glm::mat4& viewProjection, float n, float f,
                                            const glm::vec3& d) {
    // Slice ends as fractions of the near-to-far range: with n = 1 and f = 101 they lie at 3, 6,
    // 16 and 41.
    static constexpr float splits[4] = {0.02f, 0.05f, 0.15f, 0.4f};
    // Corner k + 4 is the far end of the edge starting at corner k; the slicing below relies on
    // this order.
    static const glm::vec3 ndc[8] = {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
                                     {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1}};
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 p = inverse * glm::vec4(ndc[i], 1.0f);
        corners[i] = glm::vec3(p) / p.w;
    }
    // A light straight above or below would make the look-at basis degenerate (NaN matrices).
    const glm::vec3 up = std::abs(glm::dot(glm::normalize(d), glm::vec3(0, 1, 0))) > 0.999f
                             ? glm::vec3(0, 0, 1)
                             : glm::vec3(0, 1, 0);
    std::array<CascadeVolume, 4> volumes{};
    for (int c = 0; c < 4; ++c) {
        const float start = c == 0 ? 0.0f : splits[c - 1];
        glm::vec3 cascade[8];
        glm::vec3 centre(0.0f);
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 ray = corners[k + 4] - corners[k];
            cascade[k] = corners[k] + ray * start;
            cascade[k + 4] = corners[k] + ray * splits[c];
        }
        for (const glm::vec3& p : cascade)
            centre += p;
        centre /= 8.0f;
        CascadeVolume& volume = volumes[static_cast<std::size_t>(c)];
        volume.lightView = glm::lookAt(centre + d, centre, up);
        volume.receiverNear = std::numeric_limits<float>::max();
        volume.receiverFar = -std::numeric_limits<float>::max();
        for (const glm::vec3& p : cascade) {
            volume.radius = std::max(volume.radius, glm::length(p - centre));
            // The light's view looks down negative z, hence the sign; depths behind its eye are
            // negative.
            const float depth = -(volume.lightView * glm::vec4(p, 1.0f)).z;
            volume.receiverNear = std::min(volume.receiverNear, depth);
            volume.receiverFar = std::max(volume.receiverFar, depth);
        }
        // Rounding up absorbs small float differences as the camera turns, keeping the texel size
        // steady for the snapping in cascadeMatrix.
        volume.radius = std::ceil(volume.radius);
        volume.far = n + (f - n) * splits[c];
    }
    return volumes;
}

glm::mat4 cascadeMatrix(const CascadeVolume& volume, float nearDepth, float farDepth, float shadowMapSize) {
    const float r = volume.radius;
    glm::mat4 projection = glm::ortho(-r, r, -r, r, nearDepth, farDepth);
    // Snaps the projected world origin to a whole texel so shadow edges don't shimmer as the
    // camera moves. With a map size of 1000, x = 0.3005 is texel 150.25; the offset -0.0005 brings
    // it to 150.
    const glm::vec4 origin = projection * volume.lightView * glm::vec4(0, 0, 0, 1);
    const glm::vec2 texel = glm::vec2(origin) * (shadowMapSize / 2.0f);
    const glm::vec2 offset = (glm::round(texel) - texel) * (2.0f / shadowMapSize);
    projection[3][0] += offset.x;
    projection[3][1] += offset.y;
    return projection * volume.lightView;
}

DirShadowDataBlock computeCascades(const glm::mat4& viewProjection, float n, float f, const glm::vec3& d,
                                   float shadowMapSize) {
    DirShadowDataBlock block{};
    const auto volumes = cascadeVolumes(viewProjection, n, f, d);
    for (int c = 0; c < 4; ++c) {
        const CascadeVolume& volume = volumes[static_cast<std::size_t>(c)];
        // The negative near depth keeps casters up to 50 units behind the light's eye; radius 10
        // gives -50 to 70.
        block.lightSpace[c] = cascadeMatrix(volume, -50.0f, 2.0f * volume.radius + 50.0f, shadowMapSize);
        block.cascadeFar[c] = volume.far;
    }
    return block;
}

} // namespace OrbEngine
