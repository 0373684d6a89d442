#version 450 core
#include "bindings.h"
#include "common.glsl"

// Each vertex normal becomes a short line starting at the vertex.
layout(triangles) in;
layout(line_strip, max_vertices = 6) out;

in vec3 v_WorldNormal[];

const float NORMAL_LENGTH = 0.2;

invariant gl_Position;

void main() {
    for (int i = 0; i < 3; ++i) {
        vec4 start = gl_in[i].gl_Position;
        gl_Position = u_ViewProjection * start;
        EmitVertex();
        gl_Position = u_ViewProjection * (start + vec4(v_WorldNormal[i] * NORMAL_LENGTH, 0.0));
        EmitVertex();
        EndPrimitive();
    }
}
