#version 450 core
#include "bindings.h"
#include "common.glsl"
#include "lights.glsl"

// Narrows each screen tile's lights to those that can reach what the tile shows. The CPU found a
// tile's lights from their spheres on screen; here the pre-pass's depths give the tile's nearest
// and farthest surface, and a light whose sphere (a spot light's: the sphere around its cone)
// misses the box around that slice of the tile's view volume is left out. One invocation per
// tile. The lights kept are written at the start of the tile's own part of the index list, in
// the same order (point lights, then spot lights), so the list never grows.
layout(local_size_x = 8, local_size_y = 8) in;

layout(binding = ORB_SOURCE_UNIT) uniform sampler2D u_Depth;
layout(binding = ORB_SCREEN_TILE_UNIT) uniform usampler2D u_ScreenTiles;
layout(std430, binding = ORB_SCREEN_LIGHT_INDEX_BUFFER) readonly buffer ScreenLightIndices {
    uint u_ScreenLightIndices[];
};
layout(std430, binding = ORB_LIGHT_INDEX_BUFFER) writeonly buffer LightIndices {
    uint u_LightIndices[];
};
layout(binding = ORB_DESTINATION_IMAGE, rgba32ui) uniform writeonly uimage2D u_DepthTiles;
// Tiles and pixels drawn this frame: the bottom-left part of the textures.
uniform ivec2 u_Tiles;
uniform ivec2 u_RenderSize;

// The sphere around the part of a spot light's range sphere inside its cone (apex at the light,
// `cosOuter` the cosine of the cone's half angle).
vec4 coneSphere(vec4 sphere, vec3 direction, float cosOuter) {
    const float COS_45 = 0.70710678;
    if (cosOuter >= COS_45) {
        float along = sphere.w / (2.0 * cosOuter);
        return vec4(sphere.xyz + direction * along, along);
    }
    if (cosOuter > 0.0)
        return vec4(sphere.xyz + direction * (sphere.w * cosOuter), sphere.w * sqrt(1.0 - cosOuter * cosOuter));
    return sphere;
}

// Whether a world-space sphere comes within `margin` of the view-space box [lo, hi].
bool reaches(vec4 sphere, vec3 lo, vec3 hi, float margin) {
    vec3 centre = (u_View * vec4(sphere.xyz, 1.0)).xyz;
    vec3 outside = max(lo - centre, 0.0) + max(centre - hi, 0.0);
    float reach = sphere.w + margin;
    return dot(outside, outside) <= reach * reach;
}

void main() {
    ivec2 tile = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(tile, u_Tiles)))
        return;
    uvec4 range = texelFetch(u_ScreenTiles, tile, 0);
    if (range.y + range.z == 0u) {
        imageStore(u_DepthTiles, tile, range);
        return;
    }

    // The tile's nearest and farthest depth; the far plane (1: nothing drawn) takes no light.
    ivec2 first = tile * ORB_LIGHT_TILE_SIZE;
    ivec2 end = min(first + ORB_LIGHT_TILE_SIZE, u_RenderSize);
    vec2 texel = 1.0 / vec2(textureSize(u_Depth, 0));
    float nearest = 1.0;
    float farthest = 0.0;
    // Four texels a fetch: a gather at the corner the 2x2 block shares (past the last row or column
    // of what was drawn, the texels of the edge are read again).
    for (int y = first.y; y < end.y; y += 2) {
        for (int x = first.x; x < end.x; x += 2) {
            vec2 corner = min(vec2(x + 1, y + 1), vec2(u_RenderSize - 1));
            vec4 depths = textureGather(u_Depth, corner * texel);
            vec4 drawn = mix(depths, vec4(0.0), greaterThanEqual(depths, vec4(1.0)));
            nearest = min(nearest, min(min(depths.x, depths.y), min(depths.z, depths.w)));
            farthest = max(farthest, max(max(drawn.x, drawn.y), max(drawn.z, drawn.w)));
        }
    }
    if (nearest >= 1.0) {
        imageStore(u_DepthTiles, tile, uvec4(range.x, 0u, 0u, 0u));
        return;
    }

    // The box around the slice of the tile's view volume between those depths, in view space.
    mat4 inverseProjection = inverse(u_Projection);
    vec2 ndcLow = vec2(first) / vec2(u_RenderSize) * 2.0 - 1.0;
    vec2 ndcHigh = vec2(end) / vec2(u_RenderSize) * 2.0 - 1.0;
    vec3 lo = vec3(1e30);
    vec3 hi = vec3(-1e30);
    for (int corner = 0; corner < 8; ++corner) {
        vec4 ndc = vec4((corner & 1) != 0 ? ndcHigh.x : ndcLow.x, (corner & 2) != 0 ? ndcHigh.y : ndcLow.y,
                        ((corner & 4) != 0 ? farthest : nearest) * 2.0 - 1.0, 1.0);
        vec4 view = inverseProjection * ndc;
        lo = min(lo, view.xyz / view.w);
        hi = max(hi, view.xyz / view.w);
    }
    // Room for the difference between a surface's interpolated position and its depth.
    float margin = 1e-3 * max(1.0, -lo.z);

    uint kept = range.x;
    for (uint k = range.x; k < range.x + range.y; ++k) {
        uint i = u_ScreenLightIndices[k];
        if (reaches(u_LightSpheres[i], lo, hi, margin))
            u_LightIndices[kept++] = i;
    }
    uint points = kept - range.x;
    for (uint k = range.x + range.y; k < range.x + range.y + range.z; ++k) {
        uint i = u_ScreenLightIndices[k];
        vec4 cone = u_LightCones[i];
        if (reaches(coneSphere(u_LightSpheres[i], cone.xyz, cone.w), lo, hi, margin))
            u_LightIndices[kept++] = i;
    }
    imageStore(u_DepthTiles, tile, uvec4(range.x, points, kept - range.x - points, 0u));
}
