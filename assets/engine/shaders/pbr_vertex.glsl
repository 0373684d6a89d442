#version 450 core
#include "bindings.h"
#include "common.glsl"
#include "instances.glsl"
#include "mesh_input.glsl"

out VertexData {
    vec3 worldPosition;
    vec3 normal;
    vec3 tangent;
    vec3 bitangent;
    vec2 texCoord;
    float viewDepth;
} vs_out;

invariant gl_Position;

void main() {
    mat4 model = u_Models[gl_InstanceID];
    mat3 normalMatrix = normalMatrixOf(mat3(model));
    vec4 world = instanceWorldPosition(a_Position.xyz);
    vs_out.worldPosition = world.xyz;
    vs_out.normal = normalMatrix * a_Normal.xyz;
    vs_out.tangent = mat3(model) * a_Tangent.xyz;
    vs_out.bitangent = mat3(model) * a_Bitangent.xyz;
    vs_out.texCoord = a_TexCoord.xy;
    vs_out.viewDepth = -(u_View * world).z;
    gl_Position = u_ViewProjection * world;
}
