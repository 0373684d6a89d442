// This frame's point and spot lights packed for the lighting loop (the renderer fills it from the
// light block): a light is read with a few vector loads, and its cone's cosines come ready.
layout(std430, binding = ORB_LIGHT_LIST_BUFFER) readonly buffer LightList {
    vec4 u_PointSpheres[ORB_MAX_POINT_LIGHTS]; // position, radius
    vec4 u_PointColors[ORB_MAX_POINT_LIGHTS];  // colour times intensity, falloff
    vec4 u_SpotSpheres[ORB_MAX_SPOT_LIGHTS];  // position, radius
    vec4 u_SpotColors[ORB_MAX_SPOT_LIGHTS];   // colour times intensity, falloff
    vec4 u_SpotCones[ORB_MAX_SPOT_LIGHTS];    // unit direction, cosine of the outer angle
    float u_SpotInnerCosines[ORB_MAX_SPOT_LIGHTS];
};
