#version 450 core
#include "bindings.h"

// One mip level of a cube map from the level above it: the average of each 2x2 block (what
// glGenerateMipmap computes, without llvmpipe's slow path for float cube maps).
layout(local_size_x = 8, local_size_y = 8) in;

layout(binding = ORB_SOURCE_IMAGE, rgba32f) uniform readonly imageCube u_Source;
layout(binding = ORB_DESTINATION_IMAGE, rgba32f) uniform writeonly imageCube u_Destination;

void main() {
    ivec2 size = imageSize(u_Destination);
    ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    if (texel.x >= size.x || texel.y >= size.y)
        return;
    int face = int(gl_WorkGroupID.z);
    ivec2 source = texel * 2;
    vec4 sum = imageLoad(u_Source, ivec3(source, face)) + imageLoad(u_Source, ivec3(source + ivec2(1, 0), face)) +
               imageLoad(u_Source, ivec3(source + ivec2(0, 1), face)) +
               imageLoad(u_Source, ivec3(source + ivec2(1, 1), face));
    imageStore(u_Destination, ivec3(texel, face), sum * 0.25);
}
