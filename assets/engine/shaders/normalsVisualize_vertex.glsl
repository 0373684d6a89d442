#version 450 core
#include "instances.glsl"
#include "mesh_input.glsl"

// The inverse transpose of m up to a scale factor (its cofactor matrix): normals come out right
// for non-uniform scales once normalised, at the cost of three cross products.
mat3 normalMatrixOf(mat3 m) {
    return mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
}

out vec3 v_WorldNormal;

void main() {
    mat4 model = u_Models[gl_InstanceID];
    v_WorldNormal = normalize(normalMatrixOf(mat3(model)) * a_Normal.xyz);
    gl_Position = model * vec4(a_Position.xyz, 1.0);
}
