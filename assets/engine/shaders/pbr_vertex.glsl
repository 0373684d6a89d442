#version 450 core
#include "bindings.h"
#include "common.glsl"
#include "instances.glsl"
#include "mesh_input.glsl"
#include "pbr_variants.glsl"

out VertexData {
    vec3 worldPosition;
    vec3 normal;
#ifdef ORB_NORMAL_MAP
    vec3 tangent;
    vec3 bitangent;
#endif
#ifdef ORB_TEXTURED
    vec2 texCoord;
#endif
    float viewDepth;
} vs_out;

invariant gl_Position;

void main() {
    mat4 model = u_Models[gl_InstanceID];
    mat3 normalMatrix = normalMatrixOf(mat3(model));
    vec4 world = instanceWorldPosition(a_Position.xyz);
    vs_out.worldPosition = world.xyz;
    vs_out.normal = normalMatrix * a_Normal.xyz;
#ifdef ORB_NORMAL_MAP
    vs_out.tangent = mat3(model) * a_Tangent.xyz;
    vs_out.bitangent = mat3(model) * a_Bitangent.xyz;
#endif
#ifdef ORB_TEXTURED
    vs_out.texCoord = a_TexCoord.xy;
#endif
    vs_out.viewDepth = -(u_View * world).z;
    gl_Position = u_ViewProjection * world;
}
