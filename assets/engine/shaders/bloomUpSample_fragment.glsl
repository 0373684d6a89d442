#version 450 core
#include "bindings.h"

// 3x3 tent up-sampling; the pass adds the result onto the next larger level.
in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

layout(binding = ORB_SOURCE_UNIT) uniform sampler2D u_Source;

void main() {
    vec2 t = 1.0 / vec2(textureSize(u_Source, 0));
    vec2 uv = v_TexCoord;
    vec3 color = texture(u_Source, uv).rgb * 4.0;
    color += (texture(u_Source, uv + vec2(-t.x, 0)).rgb + texture(u_Source, uv + vec2(t.x, 0)).rgb +
              texture(u_Source, uv + vec2(0, -t.y)).rgb + texture(u_Source, uv + vec2(0, t.y)).rgb) * 2.0;
    color += texture(u_Source, uv + vec2(-t.x, -t.y)).rgb + texture(u_Source, uv + vec2(t.x, -t.y)).rgb +
             texture(u_Source, uv + vec2(-t.x, t.y)).rgb + texture(u_Source, uv + vec2(t.x, t.y)).rgb;
    o_Color = vec4(color / 16.0, 1.0);
}
