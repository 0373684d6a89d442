#version 450 core
#include "bindings.h"
#include "ui_textures.glsl"

// A filled disc with an outline of v_LineWidth pixels, edges smoothed over one pixel.
in vec2 v_Uv;
flat in vec4 v_LineColor;
flat in vec4 v_FillColor;
flat in float v_Size;
flat in float v_LineWidth;
flat in int v_TextureSlot;

layout(location = 0) out vec4 o_Color;

void main() {
    float radius = v_Size * 0.5;
    float distance = length(v_Uv - vec2(0.5)) * v_Size;
    float coverage = clamp(radius - distance + 0.5, 0.0, 1.0);
    if (coverage <= 0.0)
        discard;
    vec4 fill = v_FillColor;
    // Circle quads run v up from their bottom edge, but images are stored top row first: flip so
    // that a picture stands upright as it does on a rectangle.
    if (v_TextureSlot >= 0)
        fill *= sampleSlot(v_TextureSlot, vec2(v_Uv.x, 1.0 - v_Uv.y));
    float line = v_LineWidth > 0.0 ? clamp(distance - (radius - v_LineWidth) + 0.5, 0.0, 1.0) : 0.0;
    vec4 color = mix(fill, v_LineColor, line);
    o_Color = vec4(color.rgb, color.a * coverage);
}
