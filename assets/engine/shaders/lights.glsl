// This frame's point and spot lights packed for the lighting loop (the renderer fills it from the
// light block): point lights first, then spot lights from ORB_MAX_POINT_LIGHTS on, so one loop
// walks both kinds. A light is read with a few vector loads; a point light's cone lets everything
// in (a cosine of -2), and a spot light's cosines come ready.
layout(std430, binding = ORB_LIGHT_LIST_BUFFER) readonly buffer LightList {
    vec4 u_LightSpheres[ORB_MAX_LIGHTS]; // position, radius
    vec4 u_LightColors[ORB_MAX_LIGHTS];  // colour times intensity, falloff
    vec4 u_LightCones[ORB_MAX_LIGHTS];   // unit direction, cosine of the outer angle
    float u_LightInnerCosines[ORB_MAX_LIGHTS];
};
