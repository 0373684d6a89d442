#version 450 core
#include "instances.glsl"
#include "mesh_input.glsl"

void main() {
    gl_Position = instanceWorldPosition(a_Position.xyz);
}
