#version 450 core
#include "bindings.h"

// Skins one vertex per invocation from the source into the destination vertex buffer.
layout(local_size_x = 32) in;

struct Vertex {
    vec4 position;
    vec4 normal;
    vec4 tangent;
    vec4 bitangent;
    vec4 texCoord;
};

struct BoneInfluence {
    ivec4 bones;
    vec4 weights;
};

layout(std430, binding = ORB_INFLUENCE_BUFFER) readonly buffer Influences { BoneInfluence u_Influences[]; };
layout(std430, binding = ORB_BONE_BUFFER) readonly buffer Bones { mat4 u_Bones[]; };
layout(std430, binding = ORB_SOURCE_VERTEX_BUFFER) readonly buffer Source { Vertex u_Source[]; };
layout(std430, binding = ORB_DESTINATION_VERTEX_BUFFER) writeonly buffer Destination { Vertex u_Destination[]; };

uniform int u_ComponentIndex;

const int BONES_PER_COMPONENT = 100;

void main() {
    uint index = gl_GlobalInvocationID.x;
    if (index >= uint(u_Source.length()))
        return;
    Vertex v = u_Source[index];
    BoneInfluence influence = u_Influences[index];
    mat4 skin = mat4(0.0);
    float total = 0.0;
    for (int i = 0; i < 4; ++i) {
        float w = influence.weights[i];
        if (w > 0.0) {
            skin += u_Bones[u_ComponentIndex * BONES_PER_COMPONENT + influence.bones[i]] * w;
            total += w;
        }
    }
    if (total <= 0.0) {
        u_Destination[index] = v;
        return;
    }
    mat3 linear = mat3(skin);
    v.position = vec4((skin * vec4(v.position.xyz, 1.0)).xyz, 1.0);
    v.normal = vec4(normalize(linear * v.normal.xyz), 0.0);
    if (dot(v.tangent.xyz, v.tangent.xyz) > 0.0)
        v.tangent = vec4(normalize(linear * v.tangent.xyz), 0.0);
    if (dot(v.bitangent.xyz, v.bitangent.xyz) > 0.0)
        v.bitangent = vec4(normalize(linear * v.bitangent.xyz), 0.0);
    u_Destination[index] = v;
}
