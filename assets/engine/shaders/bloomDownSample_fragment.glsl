#version 450 core
#include "bindings.h"
#include "common.glsl"

// 13-tap down-sampling filter; the first pass keeps only what is brighter than the camera's
// bloom threshold (with a soft knee). Built with ORB_FROM_SCENE, the first pass's own variant: it
// reads the full-size scene with four filtered taps (a 4x4 box) instead of thirteen, since that
// pass alone reads as many pixels as the window has, and always applies the threshold.
in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

layout(binding = ORB_SOURCE_UNIT) uniform sampler2D u_Source;
uniform int u_UseThreshold;

vec3 thresholded(vec3 c) {
    float brightness = max(c.r, max(c.g, c.b));
    // What is not a finite brightness (inf or NaN from a target written by other means) adds no glow.
    if (isnan(brightness) || isinf(brightness))
        return vec3(0.0);
    float knee = max(u_BloomThreshold * 0.5, 1e-4);
    float soft = clamp(brightness - u_BloomThreshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee);
    float contribution = max(soft, brightness - u_BloomThreshold) / max(brightness, 1e-4);
    return c * contribution;
}

vec2 sourceSize;

// The source at `texel` (in texels, of the area's grid), filtered, never past the area's edge.
vec3 tap(vec2 texel) {
    return texture(u_Source, clamp(texel, vec2(0.5), u_SourceArea - 0.5) / sourceSize).rgb;
}

void main() {
    sourceSize = vec2(textureSize(u_Source, 0));
    vec2 p = v_TexCoord * u_SourceArea;
#ifdef ORB_FROM_SCENE
    // Each tap averages a 2x2 block; the four cover the 4x4 texels around this pixel's two.
    vec3 color = (tap(p + vec2(-1, -1)) + tap(p + vec2(1, -1)) + tap(p + vec2(-1, 1)) + tap(p + vec2(1, 1))) * 0.25;
    color = thresholded(color);
#else
    vec3 a = tap(p + vec2(-2, 2));
    vec3 b = tap(p + vec2(0, 2));
    vec3 c = tap(p + vec2(2, 2));
    vec3 d = tap(p + vec2(-2, 0));
    vec3 e = tap(p);
    vec3 f = tap(p + vec2(2, 0));
    vec3 g = tap(p + vec2(-2, -2));
    vec3 h = tap(p + vec2(0, -2));
    vec3 i = tap(p + vec2(2, -2));
    vec3 j = tap(p + vec2(-1, 1));
    vec3 k = tap(p + vec2(1, 1));
    vec3 l = tap(p + vec2(-1, -1));
    vec3 m = tap(p + vec2(1, -1));
    vec3 color = e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 + (j + k + l + m) * 0.125;
    if (u_UseThreshold == 1)
        color = thresholded(color);
#endif
    o_Color = vec4(max(color, vec3(0.0)), 1.0);
}
