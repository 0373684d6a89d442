#version 450 core
#include "common.glsl"
#include "instances.glsl"
#include "mesh_input.glsl"

// The inverse transpose of m up to a scale factor (its cofactor matrix): normals come out right
// for non-uniform scales once normalised, at the cost of three cross products.
mat3 normalMatrixOf(mat3 m) {
    return mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
}

out VertexData {
    vec3 worldPosition;
    vec3 normal;
    vec3 tangent;
    vec3 bitangent;
    vec2 texCoord;
    float viewDepth;
} vs_out;

void main() {
    mat4 model = u_Models[gl_InstanceID];
    mat3 normalMatrix = normalMatrixOf(mat3(model));
    vec4 world = model * vec4(a_Position.xyz, 1.0);
    vs_out.worldPosition = world.xyz;
    vs_out.normal = normalMatrix * a_Normal.xyz;
    vs_out.tangent = mat3(model) * a_Tangent.xyz;
    vs_out.bitangent = mat3(model) * a_Bitangent.xyz;
    vs_out.texCoord = a_TexCoord.xy;
    vs_out.viewDepth = -(u_View * world).z;
    gl_Position = u_ViewProjection * world;
}
