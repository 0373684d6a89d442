#version 450 core

// Glyph coverage from a font atlas (single channel, glyphs rasterised at 256 px). Small text
// shrinks many atlas texels into one pixel and the atlas has no mipmaps, so the coverage is
// averaged over the pixel's footprint with a grid of bilinear taps instead of one tap. Taps are
// kept inside the glyph's own atlas rectangle so that a neighbouring glyph never bleeds in.
in vec2 v_Uv;
in vec2 v_Corner; // (0, 0) at the quad's bottom-left corner, (1, 1) at its top-right
flat in vec4 v_Color;
flat in int v_FontSlot;

layout(location = 0) out vec4 o_Color;

layout(binding = 0) uniform sampler2D u_Fonts[3];

float coverage(sampler2D atlas, vec2 dx, vec2 dy, vec2 uvMin, vec2 uvMax) {
    vec2 texels = vec2(textureSize(atlas, 0));
    float footprint = max(length(dx * texels), length(dy * texels));
    // One bilinear tap covers about two texels in each direction.
    int taps = clamp(int(ceil(footprint * 0.5)), 1, 6);
    if (taps == 1)
        return texture(atlas, v_Uv).r;
    float sum = 0.0;
    for (int j = 0; j < taps; ++j) {
        for (int i = 0; i < taps; ++i) {
            vec2 offset = (vec2(i, j) + 0.5) / float(taps) - 0.5;
            sum += texture(atlas, clamp(v_Uv + offset.x * dx + offset.y * dy, uvMin, uvMax)).r;
        }
    }
    return sum / float(taps * taps);
}

void main() {
    // Derivatives before any branching: quads are axis-aligned, so u follows the corner's x and
    // v its y, and the glyph's atlas rectangle follows from the two planes.
    vec2 dx = dFdx(v_Uv);
    vec2 dy = dFdy(v_Uv);
    vec2 cornerStep = vec2(dFdx(v_Corner.x), dFdy(v_Corner.y));
    vec2 uvMin = vec2(0.0);
    vec2 uvMax = vec2(1.0);
    if (abs(cornerStep.x) > 1e-8 && abs(cornerStep.y) > 1e-8) {
        vec2 uvPerCorner = vec2(dx.x, dy.y) / cornerStep;
        vec2 atOrigin = v_Uv - v_Corner * uvPerCorner;
        vec2 atFar = atOrigin + uvPerCorner;
        uvMin = min(atOrigin, atFar);
        uvMax = max(atOrigin, atFar);
    }

    float alpha;
    switch (v_FontSlot) {
    case 1: alpha = coverage(u_Fonts[1], dx, dy, uvMin, uvMax); break;
    case 2: alpha = coverage(u_Fonts[2], dx, dy, uvMin, uvMax); break;
    default: alpha = coverage(u_Fonts[0], dx, dy, uvMin, uvMax); break;
    }
    if (alpha <= 0.0)
        discard;
    o_Color = vec4(v_Color.rgb, v_Color.a * alpha);
}
