#version 450 core
#include "bindings.h"

// Equirectangular image to one level of a cube map; one invocation per texel of a face, the
// work group's z picks the face.
layout(local_size_x = 32, local_size_y = 32) in;

layout(binding = ORB_SOURCE_UNIT) uniform sampler2D u_Equirectangular;
layout(binding = ORB_DESTINATION_IMAGE, rgba32f) uniform writeonly imageCube u_Cube;

#include "cube_faces.glsl"

const float PI = 3.14159265359;

void main() {
    ivec2 size = imageSize(u_Cube);
    uvec2 texel = gl_GlobalInvocationID.xy;
    if (texel.x >= uint(size.x) || texel.y >= uint(size.y))
        return;
    uint face = gl_WorkGroupID.z;
    vec3 d = cubeDirection(face, texel, float(size.x));
    // u = 0.5 looks along -z and grows towards +x; v = 0 is straight up (the image's top row).
    vec2 uv = vec2(0.5 + atan(d.x, -d.z) / (2.0 * PI), acos(clamp(d.y, -1.0, 1.0)) / PI);
    imageStore(u_Cube, ivec3(texel, face), vec4(textureLod(u_Equirectangular, uv, 0.0).rgb, 1.0));
}
