// Blocks and buffers shared by the engine's programs. The layouts match the engine's std140
// structs byte for byte; bindings are fixed here, never assigned through the API.
layout(std140, binding = ORB_CAMERA_BLOCK) uniform CameraData {
    mat4 u_ViewProjection;
    mat4 u_Projection;
    mat4 u_View;
    mat4 u_UiProjection;
    vec4 u_CameraPosition;
    float u_Exposure;
    float u_BloomIntensity;
    float u_BloomThreshold;
    float u_CameraUnused;
};

struct PointLight {
    vec4 position;
    vec4 color;
    float intensity;
    float radius;
    float falloff;
    float unused;
};

struct SpotLight {
    vec4 position;
    vec4 color;
    vec4 direction;
    float intensity;
    float radius;
    float falloff;
    float innerAngle;
    float outerAngle;
    float unused0;
    float unused1;
    float unused2;
};

layout(std140, binding = ORB_LIGHT_BLOCK) uniform LightData {
    vec4 u_DirLightDirection; // towards the light
    vec4 u_DirLightColor;
    float u_DirLightIntensity;
    int u_PointLightCount;
    int u_SpotLightCount;
    float u_LightUnused;
    PointLight u_PointLights[ORB_MAX_POINT_LIGHTS];
    SpotLight u_SpotLights[ORB_MAX_SPOT_LIGHTS];
};

layout(std140, binding = ORB_SHADOW_BLOCK) uniform DirShadowData {
    mat4 u_LightSpace[4];
    vec4 u_CascadeFar;
};

// World units one shadow-map texel spans in each cascade (the renderer fills it every frame).
layout(std140, binding = ORB_SHADOW_TEXEL_BLOCK) uniform ShadowTexelData {
    vec4 u_CascadeTexels;
};

// The part of a full-screen pass's source drawn this frame: its bottom-left u_SourceArea texels.
layout(std140, binding = ORB_AREA_BLOCK) uniform AreaData {
    vec2 u_SourceArea;
};
