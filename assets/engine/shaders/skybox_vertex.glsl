#version 450 core
#include "bindings.h"
#include "common.glsl"

layout(location = 0) in vec3 a_Position;

out vec3 v_Direction;

void main() {
    v_Direction = a_Position;
    vec4 clip = u_Projection * mat4(mat3(u_View)) * vec4(a_Position, 1.0);
    // Depth 1 everywhere: the sky fills only what the scene left empty.
    gl_Position = clip.xyww;
}
