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
    vec3 color = tap(p) * 4.0;
    color += (tap(p + vec2(-1, 0)) + tap(p + vec2(1, 0)) + tap(p + vec2(0, -1)) + tap(p + vec2(0, 1))) * 2.0;
    color += tap(p + vec2(-1, -1)) + tap(p + vec2(1, -1)) + tap(p + vec2(-1, 1)) + tap(p + vec2(1, 1));
    o_Color = vec4(color / 16.0, 1.0);
}
