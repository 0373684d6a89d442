#version 450 core
#include "bindings.h"
#include "common.glsl"

// The composed picture, drawn at the 3D passes' size, scaled up to the window with linear
// filtering. Only its drawn part (AreaData) is read: past its edge the texture holds older frames.
in vec2 v_TexCoord;
layout(location = 0) out vec4 o_Color;

layout(binding = ORB_SOURCE_UNIT) uniform sampler2D u_Source;

void main() {
    vec2 texel = clamp(v_TexCoord * u_SourceArea, vec2(0.5), u_SourceArea - 0.5);
    o_Color = vec4(texture(u_Source, texel / vec2(textureSize(u_Source, 0))).rgb, 1.0);
}
