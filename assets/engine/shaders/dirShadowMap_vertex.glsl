#version 450 core
#include "bindings.h"
#include "common.glsl"
#include "instances.glsl"
#include "mesh_input.glsl"

// One cascade at a time: the renderer draws each cascade's casters into its own layer.
uniform int u_Cascade;

void main() {
    gl_Position = u_LightSpace[u_Cascade] * instanceWorldPosition(a_Position.xyz);
}
