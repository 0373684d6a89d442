#version 450 core
#include "bindings.h"

// Diffuse irradiance: the cosine-weighted hemisphere around each texel's direction, read from
// a well-blurred level of the prefiltered environment.
layout(local_size_x = 2, local_size_y = 2) in;

layout(binding = ORB_SOURCE_UNIT) uniform samplerCube u_Prefiltered;
layout(binding = ORB_DESTINATION_IMAGE, rgba32f) uniform writeonly imageCube u_Irradiance;

#include "cube_faces.glsl"

const float PI = 3.14159265359;
const float SOURCE_LOD = 5.0; // 32 texels a face: detail finer than the lobe is gone anyway

void main() {
    ivec2 size = imageSize(u_Irradiance);
    uvec2 texel = gl_GlobalInvocationID.xy;
    if (texel.x >= uint(size.x) || texel.y >= uint(size.y))
        return;
    uint face = gl_WorkGroupID.z;
    vec3 N = cubeDirection(face, texel, float(size.x));
    vec3 up = abs(N.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 right = normalize(cross(up, N));
    up = cross(N, right);

    vec3 sum = vec3(0.0);
    float count = 0.0;
    const float stepSize = 0.1;
    for (float phi = 0.0; phi < 2.0 * PI; phi += stepSize * 2.0) {
        for (float theta = 0.0; theta < 0.5 * PI; theta += stepSize) {
            vec3 tangentSample = vec3(sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta));
            vec3 direction = tangentSample.x * right + tangentSample.y * up + tangentSample.z * N;
            sum += textureLod(u_Prefiltered, direction, SOURCE_LOD).rgb * cos(theta) * sin(theta);
            count += 1.0;
        }
    }
    imageStore(u_Irradiance, ivec3(texel, face), vec4(PI * sum / count, 1.0));
}
