// Light sources. Position and direction come from the entity's world transform: a directional
// light shines along its +Y axis towards the scene's origin side (the renderer receives the
// direction towards the light), a spot light along its -Y axis.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace OrbEngine {

// A light from far away (the sun), its direction from the entity's rotation as above.
class DirectionalLightComponent : public Component {
public:
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    bool castShadows = true;
};

// A light shining from the entity's position in every direction, up to its radius.
class PointLightComponent : public Component {
public:
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float radius = 5.0f; // world units; no light beyond it
    float falloff = 1.0f;
};

// A cone of light from the entity's position along its -Y axis.
class SpotLightComponent : public Component {
public:
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float radius = 5.0f;
    float falloff = 1.0f;
    float innerAngle = 0.5235988f; // radians
    float outerAngle = 0.6108652f; // radians
};

} // namespace OrbEngine
