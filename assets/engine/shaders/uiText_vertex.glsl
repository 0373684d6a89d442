#version 450 core
#include "common.glsl"

layout(location = 0) in vec4 a_PositionUv;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in float a_FontSlot;

out vec2 v_Uv;
flat out vec4 v_Color;
flat out int v_FontSlot;

void main() {
    v_Uv = a_PositionUv.zw;
    v_Color = a_Color;
    v_FontSlot = int(round(a_FontSlot));
    gl_Position = u_UiProjection * vec4(a_PositionUv.xy, 0.0, 1.0);
}
