#version 450 core
#include "bindings.h"
#include "common.glsl"

// Final composition: scene plus bloom, exposure tone mapping, gamma.
in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

layout(binding = ORB_SOURCE_UNIT) uniform sampler2D u_FinalImage;
layout(binding = ORB_BLOOM_UNIT) uniform sampler2D u_BloomTexture;

const float BLOOM_STRENGTH = 0.25;

void main() {
    vec3 color = texture(u_FinalImage, v_TexCoord).rgb;
    // The bloom chain sums seven blurred levels; a little of their average reads as glow
    // without fogging the image. An intensity of 0 means the chain did not run this frame.
    if (u_BloomIntensity > 0.0)
        color += texture(u_BloomTexture, v_TexCoord).rgb / 7.0 * u_BloomIntensity * BLOOM_STRENGTH;
    // Kept at or above 0: pow of a negative number is undefined.
    vec3 mapped = max(vec3(1.0) - exp(-color * u_Exposure), vec3(0.0));
    o_Color = vec4(pow(mapped, vec3(1.0 / 2.2)), 1.0);
}
