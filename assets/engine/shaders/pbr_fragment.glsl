#version 450 core
#include "bindings.h"
#include "common.glsl"
#include "lights.glsl"

// Cook-Torrance GGX with a directional light (cascaded shadows, filtered PCF), point and spot
// lights, image-based lighting from the sky's cube maps and emission.
//
// Built in variants (the renderer picks one per material and frame): ORB_ALBEDO_MAP,
// ORB_NORMAL_MAP, ORB_METALNESS_MAP, ORB_ROUGHNESS_MAP and ORB_EMISSION_MAP read the material's
// textures, ORB_SKY_LIGHT adds the sky's light, ORB_SHADOWS the directional light's shadows.
// Without them nothing of theirs is read or interpolated: a branch, even on a uniform, costs a
// software rasteriser both of its sides.
#include "pbr_variants.glsl"

in VertexData {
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
} fs_in;

layout(location = 0) out vec4 o_Color;

uniform vec3 u_Mat_AlbedoColor;
uniform float u_Mat_Metalness;
uniform float u_Mat_Roughness;
uniform vec3 u_Mat_Emission;
uniform bool u_Mat_UseNormals;
uniform float u_EnvironmentIntensity;

layout(binding = ORB_ALBEDO_UNIT) uniform sampler2D u_Mat_AlbedoTexture;
layout(binding = ORB_NORMAL_UNIT) uniform sampler2D u_Mat_NormalTexture;
layout(binding = ORB_METALNESS_UNIT) uniform sampler2D u_Mat_MetalnessTexture;
layout(binding = ORB_ROUGHNESS_UNIT) uniform sampler2D u_Mat_RoughnessTexture;
layout(binding = ORB_EMISSION_UNIT) uniform sampler2D u_Mat_EmissionTexture;
layout(binding = ORB_IRRADIANCE_UNIT) uniform samplerCube u_IrradianceMap;
layout(binding = ORB_PREFILTER_UNIT) uniform samplerCube u_PrefilterMap;
layout(binding = ORB_SHADOW_MAP_UNIT) uniform sampler2DArrayShadow u_ShadowMap; // compared through the renderer's sampler
// Per 32x32-pixel tile: the first entry of its lights in u_LightIndices, how many point lights and
// how many spot lights follow (in that order).
layout(binding = ORB_LIGHT_TILE_UNIT) uniform usampler2D u_LightTiles;
layout(std430, binding = ORB_LIGHT_INDEX_BUFFER) readonly buffer LightIndices {
    uint u_LightIndices[];
};

const float PI = 3.14159265359;
const float PREFILTER_MAX_LOD = 10.0;
const float HALF_FLOAT_MAX = 65504.0; // the largest finite value of the lighting target

float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}

vec3 fresnelSchlick(float cosTheta, vec3 F0) {
    return F0 + (1.0 - F0) * pow5(clamp(1.0 - cosTheta, 0.0, 1.0));
}

vec3 fresnelSchlickRoughness(float cosTheta, vec3 F0, float roughness) {
    return F0 + (max(vec3(1.0 - roughness), F0) - F0) * pow5(clamp(1.0 - cosTheta, 0.0, 1.0));
}

// The split-sum environment BRDF (scale and bias of F0) as a fit to the integral, in place of a
// lookup texture: a texture read costs a software rasteriser more than these few operations.
// (Karis, "Physically Based Shading on Mobile", 2014, after Lazarov.)
vec2 environmentBrdf(float NdotV, float roughness) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * NdotV)) * r.x + r.y;
    return vec2(-1.04, 1.04) * a004 + r.zw;
}

// What every light's shading of one surface point shares, worked out once per pixel.
struct Surface {
    vec3 N;
    vec3 V;
    vec3 diffuse; // albedo / PI times the share not reflected by metal
    vec3 F0;
    float metalness;
    float a2;            // roughness to the fourth
    float k;             // Schlick-GGX remapping of the roughness
    float NdotV;
    float viewGeometry;  // Schlick-GGX term of the view direction
};

Surface surfaceOf(vec3 N, vec3 V, vec3 albedo, float metalness, float roughness, vec3 F0) {
    Surface s;
    s.N = N;
    s.V = V;
    s.diffuse = albedo / PI;
    s.F0 = F0;
    s.metalness = metalness;
    float a = roughness * roughness;
    s.a2 = a * a;
    float r = roughness + 1.0;
    s.k = r * r / 8.0;
    s.NdotV = max(dot(N, V), 1e-4);
    s.viewGeometry = s.NdotV / (s.NdotV * (1.0 - s.k) + s.k);
    return s;
}

// Radiance leaving towards V for light arriving from L with the given radiance.
vec3 shade(Surface s, vec3 L, vec3 radiance) {
    float NdotL = dot(s.N, L);
    if (NdotL <= 0.0)
        return vec3(0.0);
    vec3 H = normalize(s.V + L);
    float NdotH = max(dot(s.N, H), 0.0);
    float d = NdotH * NdotH * (s.a2 - 1.0) + 1.0;
    float D = s.a2 / max(PI * d * d, 1e-7);
    float G = s.viewGeometry * NdotL / (NdotL * (1.0 - s.k) + s.k);
    vec3 F = fresnelSchlick(max(dot(H, s.V), 0.0), s.F0);
    vec3 specular = D * G * F / (4.0 * s.NdotV * NdotL + 1e-4);
    vec3 kD = (vec3(1.0) - F) * (1.0 - s.metalness);
    return (kD * s.diffuse + specular) * radiance * NdotL;
}

// Lit fraction (0..1) of a surface point in one cascade. The bias is in world units and scales
// with the cascade's texel size, so shadows meet their casters in every cascade: the point moves
// along its geometric normal by up to 1.5 texels (more as the light grazes the surface, where one
// texel spans more depth) and towards the light by one texel, which keeps the 3x3 filter
// footprint from reaching into the surface itself.
float cascadeShadow(int cascade, vec3 position, vec3 geometricNormal, vec3 L) {
    float texel = u_CascadeTexels[cascade];
    float cosine = clamp(dot(geometricNormal, L), 0.0, 1.0);
    float sine = sqrt(1.0 - cosine * cosine);
    vec3 biased = position + geometricNormal * (1.5 * texel * sine) + L * texel;
    vec4 lightSpace = u_LightSpace[cascade] * vec4(biased, 1.0);
    vec3 projected = lightSpace.xyz / lightSpace.w * 0.5 + 0.5;
    if (projected.z > 1.0 || any(lessThan(projected.xy, vec2(0.0))) || any(greaterThan(projected.xy, vec2(1.0))))
        return 1.0;
    // The two near cascades: four filtered comparisons half a texel apart, a 3x3 texel footprint
    // with tent weights. The far ones, whose texels are a few pixels at most: one filtered
    // comparison. A loop tested at the bottom, so a pixel of a far cascade runs one pass only.
    float size = 1.0 / float(textureSize(u_ShadowMap, 0).x);
    int taps = cascade < 2 ? 4 : 1;
    float spread = cascade < 2 ? 0.5 * size : 0.0;
    float lit = 0.0;
    int tap = 0;
    do {
        vec2 offset = (vec2(tap & 1, tap >> 1) * 2.0 - 1.0) * spread;
        lit += texture(u_ShadowMap, vec4(projected.xy + offset, float(cascade), projected.z));
    } while (++tap < taps);
    return lit / float(taps);
}

// The last tenth of every cascade passes over into the next one, and the last cascade fades out,
// so no seam shows where the shadow map's resolution changes or ends. Every pixel reads one
// cascade: inside a band between two cascades a growing share of the pixels, in a 4x4 ordered
// pattern, reads the next one, which on average is the blend of the two (both hold the same
// shadows, at two resolutions); the last cascade's shadows fade smoothly to none.
const float CASCADE_BLEND = 0.1;

float ditherThreshold() {
    const float order[16] = float[](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0,
                                    13.0, 5.0);
    ivec2 p = ivec2(gl_FragCoord.xy) & 3;
    return (order[p.y * 4 + p.x] + 0.5) / 16.0;
}

float shadowFactor(vec3 geometricNormal, vec3 L) {
    float depth = fs_in.viewDepth;
    // The cascades that end before this depth.
    int cascade = int(dot(step(u_CascadeFar, vec4(depth)), vec4(1.0)));
    int inside = min(cascade, 3);
    float start = inside == 0 ? 0.0 : u_CascadeFar[inside - 1];
    float end = u_CascadeFar[inside];
    float bandStart = end - CASCADE_BLEND * (end - start);
    float blend = clamp((depth - bandStart) / (end - bandStart), 0.0, 1.0);
    if (cascade > 3)
        return 1.0;
    if (cascade < 3 && blend > ditherThreshold())
        cascade += 1;
    float lit = cascadeShadow(cascade, fs_in.worldPosition, geometricNormal, L);
    return inside == 3 ? mix(lit, 1.0, blend) : lit;
}

float rangeAttenuation(float distance, float radius, float falloff) {
    float ratio = distance / radius;
    float window = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
    return window * window / (1.0 + falloff * distance * distance);
}

void main() {
    vec3 albedo = u_Mat_AlbedoColor;
#ifdef ORB_ALBEDO_MAP
    albedo *= texture(u_Mat_AlbedoTexture, fs_in.texCoord).rgb;
#endif
    float metalness = u_Mat_Metalness;
#ifdef ORB_METALNESS_MAP
    metalness *= texture(u_Mat_MetalnessTexture, fs_in.texCoord).r;
#endif
    metalness = clamp(metalness, 0.0, 1.0);
    float roughness = u_Mat_Roughness;
#ifdef ORB_ROUGHNESS_MAP
    roughness *= texture(u_Mat_RoughnessTexture, fs_in.texCoord).r;
#endif
    roughness = clamp(roughness, 0.04, 1.0);
    vec3 emission = u_Mat_Emission;
#ifdef ORB_EMISSION_MAP
    emission *= texture(u_Mat_EmissionTexture, fs_in.texCoord).rgb;
#endif

    vec3 N = normalize(fs_in.normal);
    vec3 V = normalize(u_CameraPosition.xyz - fs_in.worldPosition);
    if (dot(N, V) < 0.0 && !gl_FrontFacing)
        N = -N;
    vec3 geometricNormal = N;
#ifdef ORB_NORMAL_MAP
    if (u_Mat_UseNormals) {
        // Fetched before the per-pixel test: implicit derivatives are undefined inside it.
        vec3 sampled = texture(u_Mat_NormalTexture, fs_in.texCoord).rgb * 2.0 - 1.0;
        vec3 T = fs_in.tangent;
        vec3 B = fs_in.bitangent;
        if (dot(T, T) > 1e-8 && dot(B, B) > 1e-8) {
            mat3 TBN = mat3(normalize(T), normalize(B), N);
            N = normalize(TBN * sampled);
        }
    }
#endif
    vec3 F0 = mix(vec3(0.04), albedo, metalness);
    Surface surface = surfaceOf(N, V, albedo, metalness, roughness, F0);

    vec3 color = vec3(0.0);
    if (u_DirLightIntensity > 0.0) {
        vec3 L = normalize(u_DirLightDirection.xyz);
        vec3 radiance = u_DirLightColor.rgb * u_DirLightIntensity;
#ifdef ORB_SHADOWS
        float visible = dot(N, L) > 0.0 ? shadowFactor(geometricNormal, L) : 0.0;
        color += visible * shade(surface, L, radiance);
#else
        color += shade(surface, L, radiance);
#endif
    }
    // One loop over the tile's lights of both kinds, tested at the bottom: every pixel of a tile
    // runs the same number of iterations, and none runs a last one only to find the end. (Even a
    // tile without lights runs one, the price of any loop here; one loop pays it once.)
    uvec4 range = texelFetch(u_LightTiles, ivec2(gl_FragCoord.xy) / ORB_LIGHT_TILE_SIZE, 0);
    uint k = range.x;
    uint end = range.x + range.y + range.z;
    if (k < end) {
        do {
            uint i = u_LightIndices[k];
            vec4 sphere = u_LightSpheres[i];
            vec3 toLight = sphere.xyz - fs_in.worldPosition;
            float distance = length(toLight);
            vec3 L = toLight / max(distance, 1e-4);
            vec4 cone = u_LightCones[i];
            float inside = distance < sphere.w ? smoothstep(cone.w, u_LightInnerCosines[i], dot(-L, cone.xyz)) : 0.0;
            if (inside > 0.0) {
                vec4 light = u_LightColors[i];
                vec3 radiance = light.rgb * rangeAttenuation(distance, sphere.w, light.w) * inside;
                color += shade(surface, L, radiance);
            }
        } while (++k < end);
    }

    // Image-based lighting (split sum).
#ifdef ORB_SKY_LIGHT
    {
        float NdotV = max(dot(N, V), 0.0);
        vec3 F = fresnelSchlickRoughness(NdotV, F0, roughness);
        vec3 kD = (1.0 - F) * (1.0 - metalness);
        vec3 diffuse = texture(u_IrradianceMap, N).rgb * albedo;
        vec3 R = reflect(-V, N);
        vec3 prefiltered = textureLod(u_PrefilterMap, R, roughness * PREFILTER_MAX_LOD).rgb;
        vec2 brdf = environmentBrdf(NdotV, roughness);
        vec3 specular = prefiltered * (F * brdf.x + brdf.y);
        color += (kD * diffuse + specular) * u_EnvironmentIntensity;
    }
#endif

    color += emission;
    // The target holds half floats: radiance beyond their range would be stored as inf.
    o_Color = vec4(clamp(color, vec3(0.0), vec3(HALF_FLOAT_MAX)), 1.0);
}
