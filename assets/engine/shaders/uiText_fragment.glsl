#version 450 core

// Glyph coverage from the font atlas (single channel, rasterised at 256 px and scaled).
in vec2 v_Uv;
flat in vec4 v_Color;
flat in int v_FontSlot;

layout(location = 0) out vec4 o_Color;

layout(binding = 0) uniform sampler2D u_Fonts[3];

void main() {
    float coverage;
    switch (v_FontSlot) {
    case 1: coverage = texture(u_Fonts[1], v_Uv).r; break;
    case 2: coverage = texture(u_Fonts[2], v_Uv).r; break;
    default: coverage = texture(u_Fonts[0], v_Uv).r; break;
    }
    // Sharpen the edge a little: the atlas is sampled well below its rasterising size.
    float alpha = smoothstep(0.35, 0.65, coverage);
    if (alpha <= 0.0)
        discard;
    o_Color = vec4(v_Color.rgb, v_Color.a * alpha);
}
