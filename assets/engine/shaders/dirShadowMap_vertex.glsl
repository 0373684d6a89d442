#version 450 core
#include "instances.glsl"
#include "mesh_input.glsl"

void main() {
    gl_Position = u_Models[gl_InstanceID] * vec4(a_Position.xyz, 1.0);
}
