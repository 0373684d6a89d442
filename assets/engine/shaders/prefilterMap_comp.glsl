#version 450 core
#include "bindings.h"

// One mip level of the prefiltered environment: the environment convolved with the GGX lobe of
// u_Roughness (importance sampled, each sample read from the mip level whose texel matches the
// sample's solid angle). Roughness 0 gives a plain copy (the engine keeps the environment itself
// as level 0 instead). Invocations outside the level are skipped.
layout(local_size_x = 32, local_size_y = 32) in;

layout(binding = ORB_SOURCE_UNIT) uniform samplerCube u_Environment;
layout(binding = ORB_DESTINATION_IMAGE, rgba32f) uniform writeonly imageCube u_Level;

uniform float u_Roughness;

#include "cube_faces.glsl"

const float PI = 3.14159265359;

float radicalInverse(uint bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}

vec3 importanceSampleGGX(vec2 xi, vec3 N, float a) {
    float phi = 2.0 * PI * xi.x;
    float cosTheta = sqrt((1.0 - xi.y) / (1.0 + (a * a - 1.0) * xi.y));
    float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
    vec3 H = vec3(cos(phi) * sinTheta, sin(phi) * sinTheta, cosTheta);
    vec3 up = abs(N.z) < 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 tangent = normalize(cross(up, N));
    vec3 bitangent = cross(N, tangent);
    return normalize(tangent * H.x + bitangent * H.y + N * H.z);
}

float distributionGGX(float NdotH, float a) {
    float a2 = a * a;
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

// The lobe's sample directions in the tangent frame of N (with N = V), each with the mip level
// to read it from; the same for every texel, so each work group computes them once.
const uint MAX_SAMPLES = 256u;
shared vec4 lobe[MAX_SAMPLES];
shared uint sampleCount;

void buildLobe() {
    // More samples for rougher (and smaller) levels: 16 at the first blurred level, doubling.
    int level = int(round(u_Roughness * 10.0));
    uint samples = uint(16 << clamp(level - 1, 0, 4));
    float a = u_Roughness * u_Roughness;
    float environmentTexel = 4.0 * PI / (6.0 * float(textureSize(u_Environment, 0).x * textureSize(u_Environment, 0).x));
    uint local = gl_LocalInvocationIndex;
    if (local < samples) {
        vec2 xi = vec2(float(local) / float(samples), radicalInverse(local));
        vec3 H = importanceSampleGGX(xi, vec3(0.0, 0.0, 1.0), a);
        vec3 L = normalize(2.0 * H.z * H - vec3(0.0, 0.0, 1.0));
        float pdf = distributionGGX(max(H.z, 0.0), a) * 0.25 + 1e-4; // N = V: D NdotH / (4 VdotH) = D / 4
        float lod = 0.5 * log2(1.0 / (float(samples) * pdf) / environmentTexel) + 1.0;
        // Directions below the horizon get weight 0 (their z is clamped away).
        lobe[local] = vec4(L.xy, max(L.z, 0.0), max(lod, 0.0));
    }
    if (local == 0u)
        sampleCount = samples;
    barrier();
}

void main() {
    if (u_Roughness > 0.0)
        buildLobe();
    ivec2 size = imageSize(u_Level);
    uvec2 texel = gl_GlobalInvocationID.xy;
    if (texel.x >= uint(size.x) || texel.y >= uint(size.y))
        return;
    uint face = gl_WorkGroupID.z;
    vec3 N = cubeDirection(face, texel, float(size.x));
    if (u_Roughness <= 0.0) {
        imageStore(u_Level, ivec3(texel, face), vec4(textureLod(u_Environment, N, 0.0).rgb, 1.0));
        return;
    }
    vec3 up = abs(N.z) < 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 tangent = normalize(cross(up, N));
    vec3 bitangent = cross(N, tangent);
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (uint i = 0u; i < sampleCount; ++i) {
        vec4 s = lobe[i];
        vec3 L = tangent * s.x + bitangent * s.y + N * s.z;
        sum += textureLod(u_Environment, L, s.w).rgb * s.z;
        weight += s.z;
    }
    imageStore(u_Level, ivec3(texel, face), vec4(sum / max(weight, 1e-4), 1.0));
}
