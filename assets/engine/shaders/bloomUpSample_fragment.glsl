#version 450 core
#include "bindings.h"
#include "common.glsl"

// 3x3 tent up-sampling; the pass adds the result onto the next larger level.
in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

layout(binding = ORB_SOURCE_UNIT) uniform sampler2D u_Source;

vec2 sourceSize;

// The source at `texel` (in texels) filtered, never past the edge of its drawn part (AreaData).
vec3 tap(vec2 texel) {
    return texture(u_Source, clamp(texel, vec2(0.5), u_SourceArea - 0.5) / sourceSize).rgb;
}

void main() {
    sourceSize = vec2(textureSize(u_Source, 0));
    vec2 p = v_TexCoord * u_SourceArea;
    // A 3x3 tent (weights 1 2 1 across and down) from four filtered taps half a texel off the
    // centre: each one averages a 2x2 block, and the blocks overlap in the middle.
    vec3 color = tap(p + vec2(-0.5, -0.5)) + tap(p + vec2(0.5, -0.5)) + tap(p + vec2(-0.5, 0.5)) +
                 tap(p + vec2(0.5, 0.5));
    o_Color = vec4(color / 4.0, 1.0);
}
