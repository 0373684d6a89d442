#version 450 core
#include "bindings.h"
#include "ui_textures.glsl"

// A filled rectangle with an outline of v_LineWidth pixels along its inner edge.
in vec2 v_Uv;
flat in vec4 v_LineColor;
flat in vec4 v_FillColor;
flat in vec2 v_Size;
flat in float v_LineWidth;
flat in int v_TextureSlot;

layout(location = 0) out vec4 o_Color;

void main() {
    vec4 fill = v_FillColor;
    if (v_TextureSlot >= 0)
        fill *= sampleSlot(v_TextureSlot, v_Uv);
    vec2 pixel = v_Uv * v_Size;
    float edge = min(min(pixel.x, v_Size.x - pixel.x), min(pixel.y, v_Size.y - pixel.y));
    o_Color = v_LineWidth > 0.0 && edge < v_LineWidth ? v_LineColor : fill;
}
