#version 450 core
#include "bindings.h"
#include "common.glsl"
#include "instances.glsl"
#include "mesh_input.glsl"

void main() {
    gl_Position = u_ViewProjection * instanceWorldPosition(a_Position.xyz);
}
