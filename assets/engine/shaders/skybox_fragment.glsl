#version 450 core
#include "bindings.h"

in vec3 v_Direction;
layout(location = 0) out vec4 o_Color;

layout(binding = ORB_SOURCE_UNIT) uniform samplerCube u_Texture;
uniform float u_Intensity;
uniform float u_Lod;

void main() {
    o_Color = vec4(textureLod(u_Texture, normalize(v_Direction), u_Lod).rgb * u_Intensity, 1.0);
}
