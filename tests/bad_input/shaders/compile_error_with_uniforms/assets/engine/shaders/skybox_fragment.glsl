#version 450 core

in vec3 v_Direction;
layout(location = 0) out vec4 o_Color;

layout(binding = 0) uniform samplerCube u_Texture;
uniform float u_Intensity;
uniform float u_Lod;

void main() {
    syntax error here
    o_Color = vec4(textureLod(u_Texture, normalize(v_Direction), u_Lod).rgb * u_Intensity, 1.0);
}
