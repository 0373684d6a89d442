#version 450 core
#include "bindings.h"
#include "common.glsl"

// 13-tap down-sampling filter; the first pass keeps only what is brighter than the camera's
// bloom threshold (with a soft knee).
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

void main() {
    vec2 t = 1.0 / vec2(textureSize(u_Source, 0));
    vec2 uv = v_TexCoord;
    vec3 a = texture(u_Source, uv + t * vec2(-2, 2)).rgb;
    vec3 b = texture(u_Source, uv + t * vec2(0, 2)).rgb;
    vec3 c = texture(u_Source, uv + t * vec2(2, 2)).rgb;
    vec3 d = texture(u_Source, uv + t * vec2(-2, 0)).rgb;
    vec3 e = texture(u_Source, uv).rgb;
    vec3 f = texture(u_Source, uv + t * vec2(2, 0)).rgb;
    vec3 g = texture(u_Source, uv + t * vec2(-2, -2)).rgb;
    vec3 h = texture(u_Source, uv + t * vec2(0, -2)).rgb;
    vec3 i = texture(u_Source, uv + t * vec2(2, -2)).rgb;
    vec3 j = texture(u_Source, uv + t * vec2(-1, 1)).rgb;
    vec3 k = texture(u_Source, uv + t * vec2(1, 1)).rgb;
    vec3 l = texture(u_Source, uv + t * vec2(-1, -1)).rgb;
    vec3 m = texture(u_Source, uv + t * vec2(1, -1)).rgb;
    vec3 color = e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 + (j + k + l + m) * 0.125;
    if (u_UseThreshold == 1)
        color = thresholded(color);
    o_Color = vec4(max(color, vec3(0.0)), 1.0);
}
