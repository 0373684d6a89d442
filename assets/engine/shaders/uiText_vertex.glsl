#version 450 core
#include "bindings.h"
#include "common.glsl"

layout(location = 0) in vec4 a_PositionUv;
layout(location = 1) in vec4 a_Color;
layout(location = 2) in float a_FontSlot;

out vec2 v_Uv;
out vec2 v_Corner;
flat out vec4 v_Color;
flat out int v_FontSlot;

// Glyph quads list their corners bottom-left, bottom-right, top-right, top-left, and the
// shared index pattern draws vertex 4q + i as corner i of quad q.
const vec2 Corners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
    v_Uv = a_PositionUv.zw;
    v_Corner = Corners[gl_VertexID & 3];
    v_Color = a_Color;
    v_FontSlot = int(round(a_FontSlot));
    gl_Position = u_UiProjection * vec4(a_PositionUv.xy, 0.0, 1.0);
}
