// Geometry of a frame's culling and shadow volumes: the planes of a view-projection matrix,
// sphere tests against them, and the four cascades of the directional light's shadow map.
#pragma once

#include <array>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/renderer/RenderBlocks.h"

namespace OrbEngine {

// Planes (normal xyz, distance w; inside is positive) of the volume a view-projection matrix
// maps to the clip cube.
std::array<glm::vec4, 6> planesOf(const glm::mat4& viewProjection);
bool sphereInside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius);
// The largest length of the matrix's first three columns: how much it can stretch a radius.
float maxScale(const glm::mat4& m);

// One shadow cascade's light volume before its depth range is known: a square of half-width
// `radius` around the centre of the cascade's slice of the view, seen along the light.
struct CascadeVolume {
    glm::mat4 lightView{1.0f}; // looks from the slice's centre + light direction at the centre
    float radius = 0.0f;       // world units, a whole number
    float receiverNear = 0.0f; // depth along the light (from the light view's eye) of the
    float receiverFar = 0.0f;  //   slice's nearest and farthest corner
    float far = 0.0f;          // view distance where the cascade ends
};

// The distances in front of the camera of a projection's near and far planes, read from the
// matrix itself (right-handed, clip-space depth -1..1), perspective or orthographic: an
// orthographic camera's range is its own, not a perspective default.
glm::vec2 depthRange(const glm::mat4& projection);

// The four cascade volumes for a camera and a light direction (unit length, towards the light).
std::array<CascadeVolume, 4> cascadeVolumes(const glm::mat4& viewProjection, float near, float far,
                                            const glm::vec3& lightDirection);

// The matrix of a cascade whose depth runs from nearDepth to farDepth along the light, with its
// origin snapped to whole shadow-map texels so that shadows do not shimmer as the camera moves.
glm::mat4 cascadeMatrix(const CascadeVolume& volume, float nearDepth, float farDepth, float shadowMapSize);

// The cascade matrices and far distances for a camera and a light direction, each cascade's depth
// padded by 50 units on either side. The renderer starts every frame from these volumes and then
// fits each cascade's depth to the casters that touch it.
DirShadowDataBlock computeCascades(const glm::mat4& viewProjection, float near, float far,
                                   const glm::vec3& lightDirection, float shadowMapSize);

// The world-space bounding sphere (centre, radius) of a skinned sub-mesh: its bind-pose sphere
// carried by each bone matrix (they hold the node and armature transforms) and by none (an
// unweighted vertex keeps its bind pose), all enclosed in one sphere, then placed by `model`.
// Skinned vertices are weighted blends of those carried points, so they stay inside.
glm::vec4 skinnedBounds(const glm::vec4& bindSphere, const std::vector<glm::mat4>& bones,
                        const glm::mat4& model);

} // namespace OrbEngine
