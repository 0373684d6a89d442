// Creation descriptions: the plain records from which Scene::createComponent builds each
// component type. The scene loader fills them from scene-file attributes and scripts fill them
// in code; the defaults here are the scene file's defaults.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsDescs.h"

namespace OrbEngine {

// A TransformComponent's local values.
struct TransformDesc {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f}; // radians
    glm::vec3 scale{1.0f};
};

// A MeshRendererComponent: a built-in mesh (`mesh`) or a model file's nodes, and its material.
struct MeshRendererDesc {
    std::string assetFile; // model path under assets/game/
    std::string mesh;      // built-in mesh name; when set, assetFile and meshNodes are unused
    std::string material;  // override material; empty = the mesh's own
    bool castShadows = true;
    std::vector<std::string> meshNodes; // empty = every node with geometry
};

// An AnimatedMeshRendererComponent: a rigged model, its material and the clip it plays.
struct AnimatedMeshRendererDesc {
    std::string assetFile;
    std::string material;
    bool castShadows = true;
    std::vector<std::string> meshNodes;
    std::string animation; // empty = the mesh's first animation
    float animationSpeed = 1.0f;
    bool autoPlay = true;
    bool loop = true;
};

// A CameraComponent: its projection ("perspective" or orthographic) and exposure.
struct CameraDesc {
    std::string projectionName = "perspective"; // exactly "perspective", or anything else for orthographic
    float near = 0.1f;
    float far = 100.0f;
    float fov = 60.0f; // degrees
    float orthoSize = 10.0f;
    bool primary = false;
    float exposure = 1.0f;
    float bloomIntensity = 1.0f;
    float bloomThreshold = 0.2f;
};

// A DirectionalLightComponent.
struct DirectionalLightDesc {
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    bool castShadows = true;
};

// A PointLightComponent.
struct PointLightDesc {
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float radius = 5.0f; // world units
    float falloff = 1.0f;
};

// A SpotLightComponent.
struct SpotLightDesc {
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    float radius = 5.0f;
    float falloff = 1.0f;
    float innerAngle = 0.5235988f; // radians
    float outerAngle = 0.6108652f; // radians
};

// A SkyboxComponent: the HDR sky image its lighting maps are made from.
struct SkyboxDesc {
    std::string hdriPath; // equirectangular HDR image under assets/game/
    float intensity = 1.0f;
    float lod = 1.0f;
};

// A ScriptComponent: the registered name of its script.
struct ScriptDesc {
    std::string scriptName; // a name registered in the script registry
};

// A BoxColliderComponent.
struct BoxColliderDesc {
    glm::vec3 halfSize{0.5f};
    glm::vec3 offset{0.0f};
    bool trigger = false;
    std::string material = "default-physics-material";
};

// A SphereColliderComponent.
struct SphereColliderDesc {
    float radius = 1.0f;
    glm::vec3 offset{0.0f};
    bool trigger = false;
    std::string material = "default-physics-material";
};

// A CapsuleColliderComponent.
struct CapsuleColliderDesc {
    float radius = 1.0f;
    float halfHeight = 0.5f;
    glm::vec3 offset{0.0f};
    bool trigger = false;
    std::string material = "default-physics-material";
};

// A TriangleColliderComponent or ConvexColliderComponent: a model file's node.
struct MeshColliderDesc {
    std::string assetFile;
    std::string meshNode;
    bool trigger = false;
    std::string material = "default-physics-material";
};

// An AudioSourceComponent: its sound file and how it plays.
struct AudioSourceDesc {
    std::string assetFile; // sound file under assets/game/ (WAV or Ogg Vorbis)
    float volume = 1.0f;   // linear gain
    std::string group;     // "music" or "effects" (empty: effects): whose volume setting it follows
    float pitch = 1.0f;    // playback speed factor
    bool loop = false;
    bool autoplay = true;      // starts at its scene's first update
    bool spatial = false;      // true: at the entity's position, fading with distance
    float minDistance = 4.0f;  // world units: full volume up to here
    float maxDistance = 60.0f; // world units: silent from here on
};

} // namespace OrbEngine
