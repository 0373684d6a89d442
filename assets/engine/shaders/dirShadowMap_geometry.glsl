#version 450 core
#include "common.glsl"

// One draw fills all four cascades: each triangle goes to every layer whose light volume it
// touches; layers it lies entirely outside of are skipped.
layout(triangles) in;
layout(triangle_strip, max_vertices = 12) out;

void main() {
    for (int layer = 0; layer < 4; ++layer) {
        vec4 p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = u_LightSpace[layer] * gl_in[i].gl_Position;
        bvec3 left = lessThan(vec3(p[0].x, p[1].x, p[2].x), vec3(-1.0));
        bvec3 right = greaterThan(vec3(p[0].x, p[1].x, p[2].x), vec3(1.0));
        bvec3 below = lessThan(vec3(p[0].y, p[1].y, p[2].y), vec3(-1.0));
        bvec3 above = greaterThan(vec3(p[0].y, p[1].y, p[2].y), vec3(1.0));
        bvec3 nearer = lessThan(vec3(p[0].z, p[1].z, p[2].z), vec3(-1.0));
        bvec3 farther = greaterThan(vec3(p[0].z, p[1].z, p[2].z), vec3(1.0));
        if (all(left) || all(right) || all(below) || all(above) || all(nearer) || all(farther))
            continue;
        for (int i = 0; i < 3; ++i) {
            gl_Layer = layer;
            gl_Position = p[i];
            EmitVertex();
        }
        EndPrimitive();
    }
}
