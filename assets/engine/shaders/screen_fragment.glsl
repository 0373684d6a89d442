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
    // The scene image is drawn at this pass's size: one texel a pixel, read as it is.
    vec3 color = texelFetch(u_FinalImage, ivec2(gl_FragCoord.xy), 0).rgb;
    // The bloom chain sums seven blurred levels; a little of their average reads as glow
    // without fogging the image. An intensity of 0 means the chain did not run this frame.
    if (u_BloomIntensity > 0.0) {
        // The bloom result's drawn part (AreaData), filtered up to this pass's size.
        vec2 texel = clamp(v_TexCoord * u_SourceArea, vec2(0.5), u_SourceArea - 0.5);
        color += texture(u_BloomTexture, texel / vec2(textureSize(u_BloomTexture, 0))).rgb / 7.0 *
                 u_BloomIntensity * BLOOM_STRENGTH;
    }
    // Kept at or above 0: pow of a negative number is undefined.
    vec3 mapped = max(vec3(1.0) - exp(-color * u_Exposure), vec3(0.0));
    o_Color = vec4(pow(mapped, vec3(1.0 / 2.2)), 1.0);
}
