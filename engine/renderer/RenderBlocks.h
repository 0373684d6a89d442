// The std140 uniform blocks the renderer writes and the GLSL sources read (common.glsl): the
// camera, the lights and the shadow cascades. Their layouts match the shaders byte for byte.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "assets/engine/shaders/bindings.h"

namespace OrbEngine {

struct CameraDataBlock {
    glm::mat4 viewProjection;
    glm::mat4 projection;
    glm::mat4 view;
    glm::mat4 uiProjection;
    glm::vec4 position;
    float exposure;
    float bloomIntensity;
    float bloomThreshold;
    float unused;
};
static_assert(sizeof(CameraDataBlock) == 288);

struct PointLightEntry {
    glm::vec4 position;
    glm::vec4 color;
    float intensity, radius, falloff, unused;
};
static_assert(sizeof(PointLightEntry) == 48);

struct SpotLightEntry {
    glm::vec4 position;
    glm::vec4 color;
    glm::vec4 direction;
    float intensity, radius, falloff, innerAngle, outerAngle, unused[3];
};
static_assert(sizeof(SpotLightEntry) == 80);

inline constexpr int MaxPointLights = ORB_MAX_POINT_LIGHTS;
inline constexpr int MaxSpotLights = ORB_MAX_SPOT_LIGHTS;

struct LightDataBlock {
    glm::vec4 direction;
    glm::vec4 color;
    float intensity;
    int32_t pointLightCount;
    int32_t spotLightCount;
    float unused;
    PointLightEntry pointLights[MaxPointLights];
    SpotLightEntry spotLights[MaxSpotLights];
};
static_assert(sizeof(LightDataBlock) == 12848);

struct DirShadowDataBlock {
    glm::mat4 lightSpace[4];
    glm::vec4 cascadeFar;
};
static_assert(sizeof(DirShadowDataBlock) == 272);

} // namespace OrbEngine
