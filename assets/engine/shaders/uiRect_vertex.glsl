#version 450 core
#include "bindings.h"
#include "common.glsl"

layout(location = 0) in vec4 a_PositionUv;
layout(location = 1) in vec4 a_LineColor;
layout(location = 2) in vec4 a_FillColor;
layout(location = 3) in vec2 a_Size;
layout(location = 4) in float a_LineWidth;
layout(location = 5) in float a_TextureSlot;

out vec2 v_Uv;
flat out vec4 v_LineColor;
flat out vec4 v_FillColor;
flat out vec2 v_Size;
flat out float v_LineWidth;
flat out int v_TextureSlot;

void main() {
    v_Uv = a_PositionUv.zw;
    v_LineColor = a_LineColor;
    v_FillColor = a_FillColor;
    v_Size = a_Size;
    v_LineWidth = a_LineWidth;
    v_TextureSlot = int(round(a_TextureSlot));
    gl_Position = u_UiProjection * vec4(a_PositionUv.xy, 0.0, 1.0);
}
