#version 450 core

in vec3 v_Direction;
layout(location = 0) out vec4 o_Color;

layout(binding = 0) uniform samplerCube u_Texture;
uniform float u_Intensity;
uniform float u_Lod;

void main() {
    o_Color = vec4(texture(u_Texture, normalize(v_Direction)).rgb * u_Intensity, 1.0);
}
