#version 450 core
#include "bindings.h"
#include "instances.glsl"
#include "mesh_input.glsl"

out vec3 v_WorldNormal;

void main() {
    mat4 model = u_Models[gl_InstanceID];
    v_WorldNormal = normalize(normalMatrixOf(mat3(model)) * a_Normal.xyz);
    gl_Position = instanceWorldPosition(a_Position.xyz);
}
